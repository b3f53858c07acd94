/*
 * Tests the SHA-1 helpers: sha1_hex on fixed messages and on lengths around the padding edge, the
 * streaming sha1_init/sha1_update/sha1_final path against the one-shot digest, a null buffer, and
 * bytes_to_hex. The piecewise test uses sha1_hex as its reference, so it relies on the first test
 * passing.
 */
#include "game/app/templates/sha1.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

TEST(Sha1, PublishedVectorsAndPaddingBoundaries) {
    struct CASE {
        std::string message;
        const char* digest;
    };
    // Beyond the 55/56 edge, 64 bytes fill a whole block, so all of the padding goes into a second
    // block, and 65 bytes put one message byte into that second block.
    const CASE cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstno"
         "pqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // The length still fits behind the 0x80 byte (55), only just does not (56), and whole blocks.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(sha1_hex(c.message.data(), c.message.size()), c.digest) << "length " << c.message.size();
    }
}

// Feeding the message in pieces that straddle the block buffer gives the same digest.
TEST(Sha1, PiecewiseUpdatesMatchOneShot) {
    std::string message;
    // Bytes step by 37 from 11 and wrap at 256, so the message holds many different values, high
    // ones included; i = 7 gives 270, which keeps its low byte 14.
    for (int i = 0; i < 1000; ++i) message.push_back(static_cast<char>(i * 37 + 11));
    const STRING expected = sha1_hex(message.data(), message.size());

    for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
        SHA1_CONTEXT context;
        sha1_init(context);
        for (std::size_t at = 0; at < message.size(); at += piece) {
            // min shortens the last piece: 1000 bytes in pieces of 63 end with a piece of 55, and
            // in pieces of 3 they end with a piece of 1.
            const std::size_t n = std::min(piece, message.size() - at);
            sha1_update(context, message.data() + at, n);
        }
        std::uint8_t digest[20];
        sha1_final(context, digest);
        EXPECT_EQ(bytes_to_hex(digest, 20), expected) << "pieces of " << piece;
    }
}

TEST(Sha1, MissingBytesAreReadAsAnEmptyMessage) {
    testing::internal::CaptureStdout();
    // A null pointer with length 5 hashes as zero bytes and prints a line naming sha1_hex to
    // stdout, which the capture started just before collects.
    const STRING digest = sha1_hex(nullptr, 5);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(digest, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_NE(log.find("sha1_hex"), std::string::npos);
}

TEST(BytesToHex, LowerCaseHighNibbleFirst) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
    // Each byte becomes two lowercase digits with its leading zero kept, so 0x0f gives "0f" and
    // 0xa0 gives "a0"; a zero length gives "", even with a null pointer.
    EXPECT_EQ(bytes_to_hex(bytes, sizeof bytes), "000fa0ff5c");
    EXPECT_EQ(bytes_to_hex(bytes, 0), "");
    EXPECT_EQ(bytes_to_hex(nullptr, 0), "");
}
