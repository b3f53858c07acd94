/*
 * Reads a packed display list back as text for checks: walk() decodes the list's bytes into items
 * (one-argument codes, positioned texts, and loose characters) while tracking the current font and
 * attributes. Each public function passes it a lambda that turns those items into output.
 * dmd_list_describe writes one labelled line per item, dmd_list_texts writes only the strings, and
 * dmd_list_hash uses walk only to find how many bytes to hash. All text output goes through put(),
 * which never writes past the limit.
 */
#include "game/rules/dmd_list_reader.h"

#include <cstdio>

#include "game/rules/dmd_display.h"

namespace {

// Copies while one byte is still free, so the result always fits and ends in a zero; the returned
// pointer sits on that zero, so the next put overwrites it and continues the text.
char* put(char* at, const char* limit, const char* text) {
    while (*text && at + 1 < limit) *at++ = *text++;
    if (at < limit) *at = 0;
    return at;
}

// Walks the list the way the interpreter does, handing each item to `item`.
// The length of the list read: the position of its terminating zero (argument bytes may be 0).
template <typename ITEM>
int32_t walk(const uint8_t* list, int32_t size, ITEM item) {
    // Font and attributes are state: each text item gets whatever the last font or attributes code
    // set, starting at font 1 and attributes 0.
    int32_t font = 1;
    int32_t attributes = 0;
    int32_t at = 0;
    bool in_text = false;
    while (at < size) {
        const int32_t b = list[at++];
        if (b == DMD_CODE_END) break;
        // Every code in this range takes one argument byte; font and attributes only update the
        // state, and the remaining codes in the range are passed on with their argument. A code
        // cut off by the end of the buffer stops the walk.
        if (b >= DMD_CODE_IMAGE && b <= DMD_CODE_ATTRIBUTES) {
            if (at >= size) break;
            // Any argument item breaks a text run, so characters after it start a new text instead
            // of continuing the previous one.
            const int32_t argument = list[at++];
            in_text = false;
            if (b == DMD_CODE_FONT) font = argument;
            else if (b == DMD_CODE_ATTRIBUTES) attributes = argument;
            else item(b, argument, 0, font, attributes, nullptr, 0);
        } else if (b == DMD_CODE_POSITION) {
            // A position needs two bytes, x then y; the text that follows is the run of bytes
            // 32..127, which ends at the first byte outside that range.
            if (at + 2 > size) break;
            const int32_t x = list[at];
            const int32_t y = list[at + 1];
            at += 2;
            int32_t end = at;
            while (end < size && list[end] >= 32 && list[end] <= 127) ++end;
            item(DMD_CODE_POSITION, x, y, font, attributes, list + at, end - at);
            at = end;
            in_text = true;
        } else if (b >= 32 && b <= 127) {
            // Characters after a non-text item continue at the pen: shown as a text of their own.
            int32_t end = at;
            while (end < size && list[end] >= 32 && list[end] <= 127) ++end;
            // b has already been consumed, so the text starts one byte back. Code -1 marks
            // characters that continue the previous text; after a non-text item they get position
            // code with x and y -1.
            item(in_text ? -1 : DMD_CODE_POSITION, -1, -1, font, attributes, list + at - 1, end - at + 1);
            at = end;
            in_text = true;
        }
    }
    // After the end code, at points just past it, so the hash below covers that byte too; a
    // cut-off list returns the point where reading stopped.
    return at;
}

}  // namespace

char* dmd_list_describe(const uint8_t* list, int32_t size, char* destination, const char* limit) {
    char* out = destination;
    // The destination always holds a string, even when the list is empty.
    if (out < limit) *out = 0;
    walk(list, size, [&](int32_t code, int32_t a, int32_t b, int32_t font, int32_t attributes, const uint8_t* text,
                         int32_t length) {
        char head[64];
        switch (code) {
        case DMD_CODE_IMAGE: std::snprintf(head, sizeof head, "image %d\n", a); break;
        // Dim, fill and border arguments print as signed bytes, so 255 reads as -1; image numbers
        // stay unsigned.
        case DMD_CODE_DIM: std::snprintf(head, sizeof head, "dim %d\n", static_cast<int8_t>(a)); break;
        case DMD_CODE_FILL: std::snprintf(head, sizeof head, "fill %d\n", static_cast<int8_t>(a)); break;
        case DMD_CODE_BORDER: std::snprintf(head, sizeof head, "border %d\n", static_cast<int8_t>(a)); break;
        default: std::snprintf(head, sizeof head, "(%d,%d) f%d a%d \"", a, b, font, attributes); break;
        }
        // Non-text items are complete lines on their own; texts still need their characters and a
        // closing quote.
        if (code != DMD_CODE_POSITION && code != -1) {
            out = put(out, limit, head);
            return;
        }
        // The previous text ended with a quote and a newline; stepping back two bytes removes
        // both, so the continued characters land inside the same quotes. If truncation left
        // something else at the end, a fresh head is written instead.
        if (code == -1 && out > destination && out[-1] == '\n') {
            // Appended characters join the text before them: reopen its quotes.
            out -= 2;
            *out = 0;
        } else {
            out = put(out, limit, head);
        }
        for (int32_t i = 0; i < length; ++i) {
            const char c[2] = {static_cast<char>(text[i]), 0};
            out = put(out, limit, c);
        }
        out = put(out, limit, "\"\n");
    });
    return out;
}

char* dmd_list_texts(const uint8_t* list, int32_t size, char* destination, const char* limit) {
    char* out = destination;
    if (out < limit) *out = 0;
    walk(list, size, [&](int32_t code, int32_t, int32_t, int32_t, int32_t, const uint8_t* text, int32_t length) {
        if (code != DMD_CODE_POSITION && code != -1) return;
        // Continued characters join the previous line by overwriting its newline.
        if (code == -1 && out > destination && out[-1] == '\n') *--out = 0;
        for (int32_t i = 0; i < length; ++i) {
            const char c[2] = {static_cast<char>(text[i]), 0};
            out = put(out, limit, c);
        }
        out = put(out, limit, "\n");
    });
    return out;
}

uint64_t dmd_list_hash(const uint8_t* list, int32_t size) {
    // The lambda ignores every item; the walk only supplies the length up to and including the end
    // code.
    const int32_t length = walk(list, size, [](int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t) {});
    uint64_t hash = 14695981039346656037ull;
    for (int32_t i = 0; i < length; ++i) {
        // FNV-1a order: xor the byte in, then multiply by the prime.
        hash ^= list[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
