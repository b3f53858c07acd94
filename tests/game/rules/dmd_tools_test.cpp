// The display content tools as a content author uses them: the animation manifest's macros and
// frame ranges, its errors, and the viewer's pictures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::data_root;

// Finds the running test executable through /proc/self/exe and goes up two directories to the
// sibling `tools` directory. If readlink fails, the result is empty, the tool paths become bare
// names and SetUp skips the tests.
std::filesystem::path tools_dir() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    // readlink does not terminate its result, which is why one byte was held back above.
    self[length] = '\0';
    return std::filesystem::path(self).parent_path().parent_path() / "tools";
}

// `status` stays -1 when popen fails or the tool did not exit normally.
struct RUN {
    int status = -1;
    std::string output;
};

// Runs a tool and collects its output. stderr is merged into stdout, so error messages can be
// searched in `output`.
RUN run(const std::string& tool, const std::string& arguments) {
    RUN result;
    const std::string command = "'" + (tools_dir() / tool).string() + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    // pclose returns a wait status, which is decoded like system's.
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class ContentTools : public ::testing::Test {
protected:
    void SetUp() override {
        if (data_root.empty() || !std::filesystem::exists(tools_dir() / "dmdanim") ||
            !std::filesystem::exists(tools_dir() / "dmdview"))
            GTEST_SKIP() << "the content tools or the generated data are not built";
    }
    // Every call rewrites the same anims.txt, and that name is what the tool's error messages
    // quote, as in "anims.txt:6:".
    std::string write_manifest(const std::string& text) {
        const std::string path = dir.file("anims.txt");
        std::ofstream(path) << text;
        return path;
    }
    std::string fonts() const { return data_root + "/dat/gen/matrix/fonts"; }
    quorvex_test::TempDir dir;
};

// A macro's arguments fill its lines; an animation may be named by its whole number; frame ranges
// count back from the end.
TEST_F(ContentTools, MacrosWholeNumbersAndRangesFromTheEnd) {
    // `use mark 513 15` fills $1 with 513 and $2 with 15. Under bank 2, 513 is the whole number
    // 2×256+1. `at=-1` puts the first box only in the last frame (2), and `at=1..` puts the second
    // box in frames 1 and 2.
    const std::string manifest = write_manifest(
        "define mark\n"
        "anim $1 3 \"mark $2\"\n"
        "  box $2 0 0 2 2 at=-1\n"
        "  box $2 10 0 2 2 at=1..\n"
        "end\n"
        "bank 2\n"
        "use mark 513 15\n");
    const RUN result = run("dmdanim", "--manifest '" + manifest + "' --fonts '" + fonts() + "' --preview 513");
    ASSERT_EQ(result.status, 0) << result.output;
    // Frame rows start with '|'; the top row of frames 0, 1 and 2 in turn.
    std::string top_rows;
    // Each "frame " header is followed by rows that start with '|'. The 12 characters after the
    // first '|' are that frame's top row, columns 0 to 11.
    for (size_t at = result.output.find("frame "); at != std::string::npos; at = result.output.find("frame ", at + 1))
        top_rows += result.output.substr(result.output.find('|', at) + 1, 12) + "/";
    // Frame 0 is blank; frame 1 has "@@" at columns 10–11; frame 2 also has "@@" at columns 0–1.
    EXPECT_EQ(top_rows, std::string(12, ' ') + "/" + std::string(10, ' ') + "@@/" + "@@" + std::string(8, ' ') + "@@/");
}

TEST_F(ContentTools, ManifestFaultsNameTheirLine) {
    struct CASE {
        const char* name;
        const char* manifest;
        const char* message;
    };
    // Every message but the missing `end` carries the manifest line where parsing stopped. 513
    // fails under bank 1 because indices run 0..255.
    const CASE cases[] = {
        {"MacroArgumentMissing", "define m\nanim $1 1\n  fill $2\nend\nbank 0\nuse m 4\n", "anims.txt:6: the macro needs argument $2"},
        {"UnknownMacro", "bank 0\nuse nothing 1\n", "anims.txt:2: no macro named nothing"},
        {"MacroWithoutEnd", "define m\nbank 0\n", "macro m has no end"},
        {"NumberOfAnotherBank", "bank 1\nanim 513 1\n", "anims.txt:2: indices are 0..255"},
        {"UnknownLayer", "bank 0\nanim 1 1\n  teleport 3\n", "anims.txt:3: unknown layer teleport"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const RUN result = run("dmdanim", "--manifest '" + write_manifest(c.manifest) + "' --fonts '" + fonts() + "' --preview 0");
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
}

// True only when 8 bytes could be read and bytes 1 to 3 spell "PNG".
bool is_png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in && std::string(signature + 1, 3) == "PNG";
}

TEST_F(ContentTools, ViewerWritesFramesAStripAndContactSheets) {
    const std::string out = dir.path();
    // Animation 12 gives a strip, 12.png, plus one file for each frame numbered from 000.
    const RUN strip = run("dmdview", "--data '" + data_root + "' --anim 12 --out '" + out + "'");
    ASSERT_EQ(strip.status, 0) << strip.output;
    EXPECT_TRUE(is_png(out + "/12.png"));
    EXPECT_TRUE(is_png(out + "/12-000.png"));
    EXPECT_TRUE(is_png(out + "/12-023.png"));
    // Frame files stop at 023.
    EXPECT_FALSE(std::filesystem::exists(out + "/12-024.png"));

    // The sheet and video pictures are written into the same directory as the frames.
    const RUN sheets = run("dmdview", "--data '" + data_root + "' --sheet '" + out + "' --video '" + out + "'");
    ASSERT_EQ(sheets.status, 0) << sheets.output;
    EXPECT_TRUE(is_png(out + "/sheet-00-0.png"));
    EXPECT_TRUE(is_png(out + "/sheet-16-0.png"));
    EXPECT_TRUE(is_png(out + "/tunnel.png"));
    EXPECT_TRUE(is_png(out + "/sprites.png"));

    // An animation with no frames must fail and say so.
    const RUN empty = run("dmdview", "--data '" + data_root + "' --anim 4095 --out '" + out + "'");
    EXPECT_NE(empty.status, 0);
    EXPECT_NE(empty.output.find("animation 4095 has no frames"), std::string::npos) << empty.output;
}

}  // namespace
