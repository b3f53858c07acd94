// The runner records the display: every completed page as an animated PNG, or a strip of pages.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::build_dir;

// Runs the built machine_sim with the given arguments through the shell and throws its output
// away. The result is the tool's exit code, or -1 when the process did not exit normally (for
// example, it was killed by a signal). Only the tool path is quoted here, so each caller quotes
// its own paths inside `arguments`.
int sim_status(const std::string& arguments) {
    const std::string command =
        "'" + (build_dir() / "tools" / "machine_sim").string() + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a big-endian 32-bit value at offset `at`; the bytes 00 00 01 80 give 384. The caller must
// make sure four bytes exist there.
uint32_t be32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// One PNG chunk: the four-letter type and its payload, with the length and CRC fields removed.
struct CHUNK {
    std::string type;
    std::string data;
};

// The chunks of a PNG file, each checked against its CRC.
std::vector<CHUNK> chunks_of(const std::string& path) {
    // The whole file is read into memory. A missing file gives an empty string, so the signature
    // check below fails rather than crashing.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<CHUNK> chunks;
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes plus
    // `size`. The loop stops silently at a trailing fragment or at a length that would run past
    // the end.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t size = be32(bytes, at);
        if (at + 12 + size > bytes.size()) break;
        // The CRC covers the type and the data but not the length, so it starts at `at + 4` and
        // spans `size + 4` bytes.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), size + 4);
        EXPECT_EQ(be32(bytes, at + 8 + size), static_cast<uint32_t>(crc));
        chunks.push_back({bytes.substr(at + 4, 4), bytes.substr(at + 8, size)});
        at += 12 + size;
    }
    return chunks;
}

// Inflates a zlib stream into a 1 MiB buffer and returns the byte count. Any failure, including
// output larger than 1 MiB, gives 0, and 0 never matches an expected frame size.
size_t inflated_size(const std::string& data) {
    std::vector<uint8_t> out(1 << 20);
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())) != Z_OK)
        return 0;
    return size;
}

class DisplayRecording : public ::testing::Test {
protected:
    // Skips rather than fails when the tool or the flat layout is absent from the build directory.
    void SetUp() override {
        layout = build_dir() / "table_layouts" / "flat";
        if (!std::filesystem::exists(build_dir() / "tools" / "machine_sim") || !std::filesystem::exists(layout))
            GTEST_SKIP() << "machine_sim or the flat test layout is not built";
    }
    std::filesystem::path layout;
    quorvex_test::TempDir dir;
};

TEST_F(DisplayRecording, AnimationHoldsEveryChangeOfPageForItsTime) {
    const std::string png = dir.file("run.png");
    ASSERT_EQ(sim_status("--data '" + layout.string() + "' --seconds 6 --dmd-record '" + png + "'"), 0);
    const std::vector<CHUNK> chunks = chunks_of(png);
    ASSERT_GE(chunks.size(), 5u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    // The 128×32 display is written with each dot as a 3×3 block, so the image is 384 by 96
    // pixels.
    EXPECT_EQ(be32(chunks.front().data, 0), 128u * 3);
    EXPECT_EQ(be32(chunks.front().data, 4), 32u * 3);
    EXPECT_EQ(chunks.back().type, "IEND");
    std::map<std::string, uint32_t> count;
    uint32_t sequence = 0;
    uint64_t delay_ticks = 0;
    // Each uncompressed scanline is one filter byte plus 3 RGB bytes for each of 384 pixels, which
    // is 1153 bytes. Over 96 rows that makes 110,688 bytes, well inside inflated_size's buffer.
    const size_t frame_bytes = (128 * 3 * 3 + 1) * 32 * 3;
    for (const CHUNK& c : chunks) {
        ++count[c.type];
        if (c.type == "fcTL") {
            // fcTL and fdAT chunks share one sequence counter that starts at 0, so their numbers
            // must interleave without gaps.
            EXPECT_EQ(be32(c.data, 0), sequence++);
            // In fcTL the frame delay is a 16-bit numerator at bytes 20–21 and a denominator at
            // bytes 22–23.
            const uint32_t delay = static_cast<uint32_t>(static_cast<unsigned char>(c.data[20])) << 8 |
                                   static_cast<unsigned char>(c.data[21]);
            const uint32_t per_second = static_cast<uint32_t>(static_cast<unsigned char>(c.data[22])) << 8 |
                                        static_cast<unsigned char>(c.data[23]);
            // The denominator is fixed, so every delay is counted in 1/1050 s ticks and the delays
            // can be summed directly.
            ASSERT_EQ(per_second, 1050u);
            delay_ticks += delay;
        } else if (c.type == "fdAT") {
            // An fdAT payload begins with its sequence number, so the zlib data starts 4 bytes in.
            EXPECT_EQ(be32(c.data, 0), sequence++);
            EXPECT_EQ(inflated_size(c.data.substr(4)), frame_bytes);
        } else if (c.type == "IDAT") {
            EXPECT_EQ(inflated_size(c.data), frame_bytes);
        }
    }
    ASSERT_EQ(count["acTL"], 1u);
    // The power-up page, then the first attract pages: a handful of frames, each a change of page.
    EXPECT_GE(count["fcTL"], 3u);
    // The chunk right after IHDR must be acTL, whose first field, the frame count, has to equal
    // the number of fcTL chunks.
    EXPECT_EQ(be32(chunks[1].data, 0), count["fcTL"]);
    // The first frame travels in IDAT and every later frame in its own fdAT.
    EXPECT_EQ(count["fdAT"] + 1, count["fcTL"]);
    // From the first completed page to the end of the run.
    EXPECT_GT(delay_ticks, 5u * 1050);
    // With 1050 ticks per second, this window is 5250 to 6300 ticks.
    EXPECT_LE(delay_ticks, 6u * 1050);
}

TEST_F(DisplayRecording, StripShowsOnePageEveryInterval) {
    const std::string png = dir.file("strip.png");
    ASSERT_EQ(sim_status("--data '" + layout.string() + "' --seconds 5 --dmd-strip '" + png + "' --dmd-every 1s"), 0);
    const std::vector<CHUNK> chunks = chunks_of(png);
    // At least IHDR, one IDAT and IEND.
    ASSERT_GE(chunks.size(), 3u);
    // Pages at 0..4 s after the first completed page: five pages of 96 rows with 3-row gaps.
    EXPECT_EQ(be32(chunks.front().data, 4), 5u * 96 + 4 * 3);
}

TEST_F(DisplayRecording, UnwritableFileFailsAndLeavesNothing) {
    // The directory `missing` is never created, so the recording cannot be opened.
    const std::string png = dir.file("missing/run.png");
    EXPECT_EQ(sim_status("--data '" + layout.string() + "' --seconds 1 --dmd-record '" + png + "'"), 1);
    EXPECT_FALSE(std::filesystem::exists(png));
    // The temporary file name `.tmp` must not be left behind either.
    EXPECT_FALSE(std::filesystem::exists(png + ".tmp"));
    // A zero interval is rejected by a nonzero exit even without a strip file.
    EXPECT_NE(sim_status("--data '" + layout.string() + "' --seconds 1 --dmd-every 0s"), 0);
}

}  // namespace
