// The headless runner shows the display: the last page as text, as a PNG, and a page per font.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::build_dir;

std::string sim_output(const std::string& arguments) {
    const std::string command = "'" + (build_dir() / "tools" / "machine_sim").string() + "' " + arguments + " 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    ::pclose(pipe);
    return output;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DisplayInTheRunner, PrintsThePageAsTextAsAPictureAndAPagePerFont) {
    const std::filesystem::path layout = build_dir() / "table_layouts" / "flat";
    if (!std::filesystem::exists(build_dir() / "tools" / "machine_sim") || !std::filesystem::exists(layout))
        GTEST_SKIP() << "machine_sim or the flat test layout is not built";
    quorvex_test::TempDir dir;
    const std::string png = dir.file("page.png");
    const std::string output =
        sim_output("--data '" + layout.string() + "' --seconds 1 --dmd --dmd-at 0.5s --dmd-png '" + png + "' --dmd-fonts");

    // One simulated second completes 24 pages; half of one, 12. The power-up text is on them.
    EXPECT_NE(output.find("tick 525: display page 12\n"), std::string::npos) << output;
    EXPECT_NE(output.find("tick 1050: display page 24\n"), std::string::npos) << output;
    const std::string border = "+" + std::string(128, '-') + "+\n";
    // "VORLASKIN! V1.08" in font 1 from column 2 of row 2: the V's first column is lit on rows 2..5.
    const size_t page = output.find("tick 1050: display page 24\n");
    ASSERT_NE(page, std::string::npos);
    std::vector<std::string> rows;
    size_t at = output.find(border, page) + border.size();
    for (int32_t y = 0; y < 32; ++y) {
        const size_t end = output.find('\n', at);
        rows.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(rows[2].size(), 130u);
    EXPECT_EQ(rows[2].substr(0, 4), "|  @");
    EXPECT_EQ(rows[0], "|" + std::string(128, ' ') + "|");
    // Two pages of the run and a specimen page per text font.
    EXPECT_EQ(count_of(output, "display page"), 2u + 7u);
    EXPECT_EQ(count_of(output, border), 2u * (2 + 7));

    std::ifstream in(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto be32 = [&bytes](size_t offset) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + 3]));
    };
    EXPECT_EQ(be32(16), 128u * 6);  // width and height of the header chunk
    EXPECT_EQ(be32(20), 32u * 6);
}

}  // namespace
