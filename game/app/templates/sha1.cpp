/*
 * Computes SHA-1 in three steps that share one SHA1_CONTEXT. sha1_init loads the starting state.
 * sha1_update gathers bytes in a 64-byte buffer and compresses each full block with
 * sha1_transform. sha1_final pads the message, appends its bit length and writes the 20-byte
 * digest. sha1_final wipes the context, so it must go through sha1_init again before reuse.
 * sha1_hex runs all three over one buffer and turns the digest into text with bytes_to_hex.
 */
#include "game/app/templates/sha1.h"

#include <cstring>

#include "engine/platform/CCCommon.h"

namespace {

// bits must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value. The callers
// here pass 1, 5 and 30.
std::uint32_t rotate_left(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void sha1_transform(std::uint32_t state[5], const std::uint8_t block[64]) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        // Words are read big-endian: the bytes 01 02 03 04 become 0x01020304.
        w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
               (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
    }
    // Expands the 16 block words into the 80-word schedule, each new word built from four earlier
    // ones.
    for (int i = 16; i < 80; ++i) w[i] = rotate_left(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // Each round mixes in the round's function and constant and one schedule word, then shifts
        // the five working words along by one.
        const std::uint32_t t = rotate_left(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotate_left(b, 30);
        b = a;
        a = t;
    }
    // The block's result is added onto the running state, not stored in its place, so each block
    // builds on the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void sha1_init(SHA1_CONTEXT& context) {
    context.state[0] = 0x67452301u;
    context.state[1] = 0xEFCDAB89u;
    context.state[2] = 0x98BADCFEu;
    context.state[3] = 0x10325476u;
    context.state[4] = 0xC3D2E1F0u;
    context.count[0] = 0;
    context.count[1] = 0;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

void sha1_update(SHA1_CONTEXT& context, const void* bytes, std::size_t count) {
    if (count == 0) return;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    // Bytes already waiting in the block buffer.
    std::size_t used = (context.count[0] >> 3) & 63;

    const std::uint32_t low = context.count[0];
    context.count[0] += static_cast<std::uint32_t>(count << 3);
    // When adding to the low word wraps past 2^32, the carry goes to the high word. count >> 29
    // then adds the top bits of count << 3 that did not fit in 32 bits.
    if (context.count[0] < low) ++context.count[1];
    context.count[1] += static_cast<std::uint32_t>(count >> 29);

    std::size_t i = 0;
    // Only once a block can be filled: the buffer is topped up and compressed first, then whole
    // blocks are hashed straight from the input, and the rest goes into the buffer below.
    if (used + count >= 64) {
        i = 64 - used;
        std::memcpy(context.buffer + used, data, i);
        sha1_transform(context.state, context.buffer);
        // Whole blocks straight from the input.
        for (; i + 64 <= count; i += 64) sha1_transform(context.state, data + i);
        used = 0;
    }
    std::memcpy(context.buffer + used, data + i, count - i);
}

void sha1_final(SHA1_CONTEXT& context, std::uint8_t digest[20]) {
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        // The length is taken before padding, because each padding byte still raises count. The
        // high word comes first, written big-endian.
        const std::uint32_t word = context.count[i < 4 ? 1 : 0];
        length[i] = static_cast<std::uint8_t>(word >> ((3 - (i & 3)) * 8));
    }
    const std::uint8_t one_bit = 0x80;
    sha1_update(context, &one_bit, 1);
    const std::uint8_t zero = 0;
    while ((context.count[0] & 504) != 448) sha1_update(context, &zero, 1);
    sha1_update(context, length, 8);
    for (int i = 0; i < 20; ++i) {
        digest[i] = static_cast<std::uint8_t>(context.state[i >> 2] >> ((3 - (i & 3)) * 8));
    }
    // Clears state, count and buffer, so the context holds nothing of the message afterwards.
    std::memset(&context, 0, sizeof context);
}

STRING sha1_hex(const void* bytes, std::size_t count) {
    // The count is set to 0 so sha1_update never reads through the null pointer. The result is
    // then the digest of no bytes.
    if (!bytes && count != 0) {
        q2d::CCLog("sha1_hex: no bytes given for a count of %zu; hashing an empty message", count);
        count = 0;
    }
    SHA1_CONTEXT context;
    sha1_init(context);
    sha1_update(context, bytes, count);
    std::uint8_t digest[20];
    sha1_final(context, digest);
    return bytes_to_hex(digest, sizeof digest);
}

STRING bytes_to_hex(const void* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    STRING text;
    if (!bytes || count == 0) return text;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 15]);
    }
    return text;
}
