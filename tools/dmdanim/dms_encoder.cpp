/*
 * Turns 128 by 32 frames of dot levels into bank bytes. Each frame goes through dms_encode_frame,
 * which runs dms_encode_compressed into a scratch buffer and keeps the result only when it is
 * shorter than the fixed 2049-byte packed form from dms_encode_packed. The compressor walks the
 * frame's 2048 byte pairs greedily: at each position it takes the token that saves the most bytes,
 * or else writes a literal. dms_write_bank lays out the offset table, an empty animation that
 * unused entries point to, and each animation's frames, each one encoded against the frame before
 * it.
 */
#include "tools/dmdanim/dms_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr uint8_t OPCODE_PACKED = 1;
constexpr uint8_t OPCODE_COMPRESSED = 2;
constexpr uint8_t OPCODE_END = 255;
// Copy distances get 11 bits: the low 8 go in the token's c byte and the top 3 in bits 5..7 of e,
// so 2047 is the largest that fits.
constexpr int MAX_DISTANCE = 2047;
// At most this many same-value positions are tried for each pair, nearest first; the two row
// candidates come on top of these.
constexpr int COPY_CANDIDATES = 24;
// A row is 128 dots, which is 64 pairs, so p - 64 is the pair straight above p.
constexpr int ROW_PAIRS = 64;

int pair_at(const DMS_FRAME& frame, int pair) {
    // Packs two dots into one byte, the first dot in the high nibble; & 15 keeps only each dot's
    // low four bits, so dots 3 and 10 give 58.
    return (frame[2 * pair] & 15) * 16 + (frame[2 * pair + 1] & 15);
}

// The run a token could cover from pair p, and what writing it costs.
struct CHOICE {
    int kind = -1;  // index of the escape, or -1 for a literal
    int n = 0;
    // Bytes the token takes, escape included; 1 for a literal.
    int cost = 1;
    int c = 0;  // token bytes after the escape
    // For copies (kinds 2 and 3): distance bits above 8 go in bits 5..7, and the run length less
    // its minimum goes below them.
    int e = 0;
    // Step subtracted from each pair, written only for kinds 1 and 3.
    int d = 0;
    // Bytes saved against writing the n pairs as literals; a literal saves nothing, so a candidate
    // must save at least one byte to win.
    int gain() const { return kind < 0 ? 0 : n - cost; }
};

// Length of the run from p where want(i) holds, at most `cap`.
template <typename F>
int run_length(int p, int cap, F want) {
    // The i passed to want is the offset from p; the run also stops at the frame's last pair.
    int n = 0;
    while (n < cap && p + n < DMS_FRAME_PAIRS && want(n)) ++n;
    return n;
}

void consider(CHOICE& best, const CHOICE& candidate) {
    // Only a strictly larger gain replaces the current best, so on ties the candidate considered
    // first stays: skip, darker, repeat, step, then copies in candidate order.
    if (candidate.gain() > best.gain()) best = candidate;
}

}  // namespace

void dms_encode_packed(const DMS_FRAME& frame, std::vector<uint8_t>& out) {
    out.push_back(OPCODE_PACKED);
    for (int i = 0; i < DMS_FRAME_PAIRS; ++i) out.push_back(static_cast<uint8_t>(pair_at(frame, i)));
}

bool dms_encode_compressed(const DMS_FRAME& frame, const DMS_FRAME* previous, std::vector<uint8_t>& out) {
    int cur[DMS_FRAME_PAIRS];
    int prev[DMS_FRAME_PAIRS];
    bool used[256] = {};
    for (int i = 0; i < DMS_FRAME_PAIRS; ++i) {
        cur[i] = pair_at(frame, i);
        // -1 when there is no previous frame; prev is read only when previous is set.
        prev[i] = previous ? pair_at(*previous, i) : -1;
        used[cur[i]] = true;
    }
    // Escapes are byte values no pair of the frame has, so that every literal reads as itself.
    int escapes[4];
    int found = 0;
    // The four highest unused values are taken in descending order, and escapes[k] becomes the
    // byte for kind k.
    for (int v = 255; v >= 0 && found < 4; --v)
        if (!used[v]) escapes[found++] = v;
    // Returning before the opcode leaves out untouched; a frame that uses 253 or more of the 256
    // pair values cannot compress.
    if (found < 4) return false;

    out.push_back(OPCODE_COMPRESSED);
    for (int e : escapes) out.push_back(static_cast<uint8_t>(e));

    // Most recent positions of each pair value, for the copy search.
    std::vector<std::vector<int>> seen(256);
    // Positions are added in ascending order for each value, so reading a list backwards gives the
    // nearest first; every covered pair is recorded, literals and token runs alike.
    auto remember = [&](int from, int to) {
        for (int q = from; q < to; ++q) seen[cur[q]].push_back(q);
    };

    int p = 0;
    while (p < DMS_FRAME_PAIRS) {
        CHOICE best;
        if (previous) {
            // Keep the previous frame's pairs.
            CHOICE skip{0, 0, 2};
            // The cap of 130 keeps c = n - 3 within 0..127 with bit 7 clear; repeat shares escape
            // 0 and sets bit 7.
            skip.n = run_length(p, 130, [&](int i) { return cur[p + i] == prev[p + i]; });
            if (skip.n >= 3) {
                skip.c = skip.n - 3;
                consider(best, skip);
            }
            // The previous frame's pairs, darkened by a step.
            CHOICE darker{1, 0, 3};
            // d comes from the first pair and applies to the whole byte modulo 256, not to each
            // dot; previous 85 and current 68 give d 17.
            darker.d = (prev[p] - cur[p]) & 255;
            // The cap of 131 keeps c = n - 4 within 0..127.
            darker.n = run_length(p, 131, [&](int i) { return cur[p + i] == ((prev[p + i] - darker.d) & 255); });
            if (darker.n >= 4) {
                darker.c = darker.n - 4;
                consider(best, darker);
            }
        }
        if (p > 0) {
            CHOICE repeat{0, 0, 2};
            repeat.n = run_length(p, 130, [&](int i) { return cur[p + i] == cur[p - 1]; });
            if (repeat.n >= 3) {
                repeat.c = 128 | (repeat.n - 3);
                consider(best, repeat);
            }
            CHOICE step{1, 0, 3};
            step.d = (cur[p - 1] - cur[p]) & 255;
            // i = 0 always matches because d was taken from that pair, so the run ends only where
            // the step changes.
            step.n = run_length(p, 131, [&](int i) { return cur[p + i] == ((cur[p + i - 1] - step.d) & 255); });
            if (step.n >= 4) {
                step.c = 128 | (step.n - 4);
                consider(best, step);
            }
            // Copies from earlier in the frame: the latest places with the same value, and the
            // rows just above (for the minus-a-step copy, which the value index cannot find).
            int candidates[COPY_CANDIDATES + 2];
            int count = 0;
            // Every position in this list holds cur[p]'s value, so each such copy matches at least
            // its first pair.
            const std::vector<int>& same = seen[cur[p]];
            for (auto it = same.rbegin(); it != same.rend() && count < COPY_CANDIDATES; ++it) {
                // The list is ascending, so once one position is too far away, all earlier ones
                // are too.
                if (p - *it > MAX_DISTANCE) break;
                candidates[count++] = *it;
            }
            // The rows above are added even though the value index cannot find them, since a minus
            // copy's first pair differs from its source; they may repeat entries already listed.
            if (p >= ROW_PAIRS) candidates[count++] = p - ROW_PAIRS;
            if (p >= 2 * ROW_PAIRS) candidates[count++] = p - 2 * ROW_PAIRS;
            for (int k = 0; k < count; ++k) {
                const int source = candidates[k];
                const int distance = p - source;
                // Example: distance 300 gives c = 300 & 255 = 44 and e_high = 1 << 5 = 32, and a
                // 10-pair copy then gives e = 32 | 6 = 38.
                const int e_high = (distance >> 8) << 5;
                CHOICE copy{2, 0, 3};
                // The cap of 35 keeps n - 4 within five bits, 0..31. When the distance is shorter
                // than the run, the source reaches into pairs this same token covers.
                copy.n = run_length(p, 35, [&](int i) { return cur[p + i] == cur[source + i]; });
                if (copy.n >= 4) {
                    copy.c = distance & 255;
                    copy.e = e_high | (copy.n - 4);
                    consider(best, copy);
                }
                CHOICE minus{3, 0, 4};
                minus.d = (cur[source] - cur[p]) & 255;
                // A zero step would make this a plain copy that costs one byte more.
                if (minus.d == 0) continue;
                // The cap of 36 keeps n - 5 within 0..31.
                minus.n = run_length(p, 36, [&](int i) { return cur[p + i] == ((cur[source + i] - minus.d) & 255); });
                if (minus.n >= 5) {
                    minus.c = distance & 255;
                    minus.e = e_high | (minus.n - 5);
                    consider(best, minus);
                }
            }
        }

        if (best.kind < 0) {
            // A literal byte never equals an escape, because the escapes are values absent from
            // this frame.
            out.push_back(static_cast<uint8_t>(cur[p]));
            remember(p, p + 1);
            ++p;
            continue;
        }
        // Token layout is the escape, then c, then e for copies, then d for stepped kinds, which
        // matches the costs 2, 3, 3 and 4.
        out.push_back(static_cast<uint8_t>(escapes[best.kind]));
        out.push_back(static_cast<uint8_t>(best.c));
        if (best.kind >= 2) out.push_back(static_cast<uint8_t>(best.e));
        if (best.kind == 1 || best.kind == 3) out.push_back(static_cast<uint8_t>(best.d));
        remember(p, p + best.n);
        p += best.n;
    }
    return true;
}

void dms_encode_frame(const DMS_FRAME& frame, const DMS_FRAME* previous, std::vector<uint8_t>& out) {
    std::vector<uint8_t> compressed;
    // The packed form is 1 + DMS_FRAME_PAIRS bytes; the compressed form wins only if strictly
    // smaller, and otherwise the scratch is dropped.
    if (dms_encode_compressed(frame, previous, compressed) && compressed.size() < 1u + DMS_FRAME_PAIRS) {
        out.insert(out.end(), compressed.begin(), compressed.end());
        return;
    }
    dms_encode_packed(frame, out);
}

std::vector<uint8_t> dms_write_bank(const std::map<int, DMS_ANIMATION>& animations) {
    // 256 four-byte entries, 1024 bytes in front of everything else.
    std::vector<uint8_t> bank(DMS_TABLE_ENTRIES * 4, 0);
    auto put32 = [&bank](int entry, uint32_t value) {
        // Least significant byte first.
        for (int i = 0; i < 4; ++i) bank[static_cast<size_t>(entry * 4 + i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    // The shared empty animation sits right after the table at offset 1024: a count of 0, two zero
    // bytes and the end opcode.
    const uint32_t empty = static_cast<uint32_t>(bank.size());
    bank.insert(bank.end(), {0, 0, 0, 0, OPCODE_END});
    for (int entry = 0; entry < DMS_TABLE_ENTRIES; ++entry) put32(entry, empty);

    for (const auto& [index, animation] : animations) {
        if (index < 0 || index >= DMS_TABLE_ENTRIES) throw std::runtime_error("animation index out of range");
        // The header count is written in 16 bits, and no animation may exceed 32767 frames.
        if (animation.frames.size() > 32767) throw std::runtime_error("too many frames in one animation");
        // Offsets count from the start of the bank.
        put32(index, static_cast<uint32_t>(bank.size()));
        const uint16_t count = static_cast<uint16_t>(animation.frames.size());
        bank.insert(bank.end(), {static_cast<uint8_t>(count & 255), static_cast<uint8_t>(count >> 8), 0, 0});
        DMS_FRAME previous{};
        for (size_t f = 0; f < animation.frames.size(); ++f) {
            DMS_FRAME frame = animation.frames[f];
            // The frame is clamped before encoding and before it becomes previous, so the next
            // frame refers to the same levels that were written.
            for (uint8_t& dot : frame) dot = std::min<uint8_t>(dot, 15);
            // The first frame of each animation is encoded with no reference frame.
            dms_encode_frame(frame, f == 0 ? nullptr : &previous, bank);
            previous = frame;
        }
        bank.push_back(OPCODE_END);
    }
    return bank;
}
