// Runs the headless runner, when it has been built beside this test program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/machine/physics_test_support.h"
#include "tests/support/TempDir.h"

namespace {

using physics_test::machine_sim_path;

// Output and exit status of the runner with these arguments.
std::string run(const std::string& arguments, int* status = nullptr) {
    // The runner's simulation needs collision maps: the flat test layout, unless the caller names one.
    const std::string data = arguments.find("--data") == std::string::npos
                                 ? " --data '" + physics_test::layout_root("flat") + "' "
                                 : " ";
    return physics_test::command_output("'" + machine_sim_path() + "'" + data + arguments + " 2>/dev/null", status);
}

std::string final_line(const std::string& output) {
    const size_t at = output.rfind("final tick");
    return at == std::string::npos ? std::string() : output.substr(at);
}

class MachineSimRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (machine_sim_path().empty()) GTEST_SKIP() << "machine_sim is not built";
    }
    std::string write_script(const std::string& text) {
        const std::string path = dir.file("script.txt");
        std::ofstream(path) << text;
        return path;
    }
    quorvex_test::TempDir dir;
};

TEST_F(MachineSimRun, PrintsThePowerUpWithItsTicksAndRepeatsItsFinalHash) {
    const std::string script = write_script("hold FIRE 3s..3.5s\nat 3.2s tap START\nend 6s\n");
    int status = -1;
    const std::string first = run("'" + script + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(first.find("tick 11: machine state init -> power-up test\n"), std::string::npos) << first;
    EXPECT_NE(first.find("tick 2111: machine state power-up test -> attract\n"), std::string::npos) << first;
    EXPECT_NE(first.find("machine state attract -> operator menu\n"), std::string::npos) << first;
    EXPECT_NE(final_line(first).find("final tick 6300 machine state operator menu hash "), std::string::npos);

    EXPECT_EQ(final_line(run("'" + script + "'")), final_line(first));
    EXPECT_NE(final_line(run("'" + script + "' --seed 99")), final_line(first));
}

TEST_F(MachineSimRun, KeepsTheGameDataFileInItsWritableFolder) {
    const std::string folder = dir.file("writable");
    std::filesystem::create_directory(folder);
    const std::string data_file = folder + "/vorlaskin_game.dat";
    // Reaching attract mode saves the record.
    int status = -1;
    run("--seconds 3 --writable '" + folder + "'", &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(std::filesystem::exists(data_file));
    EXPECT_EQ(std::filesystem::file_size(data_file), 1252u);
    EXPECT_EQ(std::filesystem::status(data_file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A damaged file is kept aside, and the run saves a good one in its place.
    {
        std::fstream file(data_file, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(600);
        const char byte = static_cast<char>(file.get() ^ 0x42);
        file.seekp(600);
        file.put(byte);
    }
    run("--seconds 3 --writable '" + folder + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(data_file + ".bad"));
    EXPECT_EQ(std::filesystem::file_size(data_file), 1252u);
}

TEST_F(MachineSimRun, RefusesABadScriptWithItsLine) {
    const std::string script = write_script("# fine\nat 1s press NOSUCH\n");
    int status = -1;
    run("'" + script + "'", &status);
    EXPECT_EQ(status, 2);
}

TEST_F(MachineSimRun, RefusesAScriptThatIsNotAReadableNonEmptyFile) {
    const std::string folder = dir.file("a_folder");
    std::filesystem::create_directory(folder);
    const std::string empty = write_script("");
    const std::string writable = dir.file("writable");
    std::filesystem::create_directory(writable);
    for (const std::string& script : {folder, empty, dir.file("missing.txt")}) {
        int status = -1;
        const std::string output = run("--writable '" + writable + "' '" + script + "'", &status);
        EXPECT_EQ(status, 2) << script;
        EXPECT_EQ(output, "") << script;
        // Refused before the machine ran: nothing saved.
        EXPECT_TRUE(std::filesystem::is_empty(writable)) << script;
    }
}

TEST_F(MachineSimRun, DrawsTheLightsAtTheChosenTimesAndStartsLampShows) {
    const std::string pictures = dir.file("lamps");
    int status = -1;
    const std::string output =
        run("--seconds 2.5 --lamps-png '" + pictures + "' --lamps-every 1s --lamp-show '2.2s 3 40'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("tick 2310: lamp show 3 (duration 40, arg 0) asked, show 3 runs\n"), std::string::npos)
        << output;
    // The first frame, then the first frame at or past each second.
    for (const char* name : {"lamps_0000017.png", "lamps_0001050.png", "lamps_0002100.png"}) {
        std::ifstream in(pictures + "/" + name, std::ios::binary);
        char signature[8] = {};
        in.read(signature, sizeof signature);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(pictures + "/lamps_0002625.png"));

    run("--seconds 1 --lamp-show '1s 28'", &status);
    EXPECT_EQ(status, 2);
    run("--seconds 1 --lamp-show '1s 3 x'", &status);
    EXPECT_EQ(status, 2);
    run("--seconds 1 --lamps-every 0s --lamps-png '" + pictures + "'", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace

namespace {

TEST_F(MachineSimRun, ServesPlungesAndFlipsABallOnTheShooterLaneLayout) {
    const std::string script = write_script("at 3s tap START\nat 4s tap FIRE\nhold LEFT_FLIPPER 5.1s..5.6s\nend 7s\n");
    int status = -1;
    const std::string out = run("--data '" + physics_test::layout_root("serve") + "' '" + script + "'", &status);
    EXPECT_EQ(status, 0);
    const char* const expected[] = {
        "machine state attract -> game\n",
        "coil 1 \"TROUGH EJECT\" at full stroke\n",
        "ball 0 trough 1 -> playfield at (272.00, 106.00) level 0\n",
        "switch 0 \"PLUNGER LANE\" closed\n",
        "coil 0 \"PLUNGER\" at full stroke\n",
        "switch 69 \"LEFT FLIPPER\" closed\n",
        "switch 63 \"LL FLIPPER EOS\" closed\n",
    };
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "in order: " << line << out;
        at = found;
    }
    // The flipped ball is still in play at the end.
    EXPECT_EQ(out.find("playfield -> drained"), std::string::npos) << out;
}

// A recorded game on the real table (seed 6): the left flipper sends the first ball up the right
// orbit while the rules hold the low diverter up; the ball turns back below the diverter and comes
// back down the orbit onto the playfield. It once slid along the diverter and off the table at the
// cabinet's right edge, high up.
TEST_F(MachineSimRun, TheRecordedRightOrbitShotUnderTheLowDiverterComesBackDownTheOrbit) {
    const std::string script = write_script(
        "at 3968t tap START 0.2s\n"
        "at 6282t tap FIRE 0.1s\n"
        "hold LEFT_FLIPPER 11025t..11174t\n"
        "end 17000t\n");
    int status = -1;
    const std::string out =
        run("--data '" + physics_test::build_dir() + "/data' --seed 6 --ball-path '" + script + "'", &status);
    EXPECT_EQ(status, 0);
    const char* const expected[] = {
        "switch 18 \"RIGHT ORBIT LOW\" closed\n",
        "coil 22 \"LOW DIVERTER\" fired",
        "switch 19 \"RIGHT ORBIT HIGH\" closed\n",
        "switch 18 \"RIGHT ORBIT LOW\" closed\n",
    };
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "in order: " << line << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
        at = found + 1;
    }
    EXPECT_EQ(out.find("playfield -> drained"), std::string::npos)
        << out.substr(out.find("playfield -> drained") > 3000 ? out.find("playfield -> drained") - 3000 : 0, 3100);
    // Still rolling on the main playfield at the end.
    const size_t last = out.rfind("ball 0 at (");
    ASSERT_NE(last, std::string::npos);
    const std::string line = out.substr(last, out.find('\n', last) - last);
    EXPECT_TRUE(line.size() > 9 && line.compare(line.size() - 9, 9, ") level 0") == 0) << line;
}

}  // namespace
