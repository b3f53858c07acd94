#pragma once
// SHA-1 digests (FIPS 180-4) as lower-case hexadecimal text, and the byte-to-hex helper.
// The digest is an integrity value only: it is unkeyed and proves nothing about the sender.
#include <cstddef>
#include <cstdint>

#include "game/app/templates/game_string.h"

struct SHA1_CONTEXT {
    std::uint32_t state[5];
    // Message length in bits, low word first.
    std::uint32_t count[2];
    std::uint8_t buffer[64];
};

void sha1_init(SHA1_CONTEXT& context);
// May be called any number of times with pieces of the message.
void sha1_update(SHA1_CONTEXT& context, const void* bytes, std::size_t count);
void sha1_final(SHA1_CONTEXT& context, std::uint8_t digest[20]);

// 40 lower-case hexadecimal digits. A null pointer with a non-zero count is logged and read as
// no bytes.
STRING sha1_hex(const void* bytes, std::size_t count);

// Two lower-case digits per byte, high nibble first; a count of 0 (or no bytes) gives "".
STRING bytes_to_hex(const void* bytes, std::size_t count);
