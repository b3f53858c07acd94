/*
 * Decodes base64 text into a new byte array in one pass. group collects 6 bits per alphabet
 * character and pending counts them. Each fourth character writes three bytes, and the first "="
 * writes the one or two whole bytes left in the group, then stops.
 */
#include "engine/base/ccBase64.h"

#include <climits>
#include <cstddef>
#include <new>

#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Maps the 64 alphabet characters to 0..63; -1 marks characters the decoder skips.
int alphabetValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int ccBase64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    if (in == nullptr && inLength > 0) {
        CCLog("q2d: base64 decode: no input");
        return 0;
    }

    // Every four characters give three bytes, a short final group at most two more; integer
    // arithmetic, so no rounding can make the buffer too small.
    const size_t capacity = static_cast<size_t>(inLength) / 4 * 3 + 3;
    // Keeps written, which never exceeds capacity, within the int return value.
    if (capacity > static_cast<size_t>(INT_MAX)) {
        CCLog("q2d: base64 decode: input of %u bytes is too large", inLength);
        return 0;
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[capacity];
    if (buffer == nullptr) {
        CCLog("q2d: base64 decode: out of memory for %zu bytes", capacity);
        return 0;
    }

    size_t written = 0;
    unsigned int group = 0;
    int pending = 0;
    bool failed = false;
    for (unsigned int i = 0; i < inLength; i++) {
        const unsigned char c = in[i];
        if (c == '=') {
            // Padding: whatever characters the last group holds give their whole bytes.
            if (pending == 1) {
                failed = true;
            } else if (pending == 2) {
                // Two characters carry 12 bits, and their top 8 form one byte.
                buffer[written++] = static_cast<unsigned char>(group >> 4);
            } else if (pending == 3) {
                // Three characters carry 18 bits: "TWE=" gives 19, 22 and 4, and shifts of 10 and
                // 2 take the bytes 'M' and 'a'.
                buffer[written++] = static_cast<unsigned char>(group >> 10);
                buffer[written++] = static_cast<unsigned char>(group >> 2);
            }
            // Nothing after the first "=" is read.
            break;
        }
        const int value = alphabetValue(c);
        // A skipped character, such as a line break, leaves the current group intact.
        if (value < 0) continue;
        group = (group << 6) | static_cast<unsigned int>(value);
        if (++pending == 4) {
            buffer[written++] = static_cast<unsigned char>(group >> 16);
            buffer[written++] = static_cast<unsigned char>(group >> 8);
            buffer[written++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }

    if (failed) {
        CCLog("q2d: base64 decode: a single character before the padding");
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    // Without "=", one to three characters left over at the end add no bytes.
    return static_cast<int>(written);
}

}  // namespace q2d
