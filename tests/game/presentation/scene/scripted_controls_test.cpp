// The input script that plays cabinet buttons into the game for tests and pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/presentation/scene/scripted_controls.h"

namespace {

// Stands in for the machine's controls. read_button_word gives back whatever the test puts in
// word, and every other call does nothing. The scripted controls under test add their own buttons
// on top of this word.
class DEVICES final : public MACHINE_CONTROLS {
public:
    int32_t read_button_word() override { return word; }
    void update() override {}
    void reset() override {}
    void set_input_mode_index(int32_t) override {}
    bool has_free_touch() override { return false; }
    float free_touch_x() override { return 0.0f; }
    float free_touch_y() override { return 0.0f; }
    int32_t word = 0;
};

// Wraps scripted_input_parse. If a script fails to parse, the parser's error is recorded as a
// non-fatal test failure, and the events are still returned so the test can go on.
std::vector<SCRIPTED_INPUT_EVENT> parse(const std::string& text) {
    std::vector<SCRIPTED_INPUT_EVENT> events;
    std::string error;
    EXPECT_TRUE(scripted_input_parse(text, events, error)) << error;
    return events;
}

}  // namespace

// The script's clock moves by each advance. At 0.25 s nothing has come due, so only the devices'
// word shows. At 0.5 s the press comes due and is ORed into that word. At 1.0 s the release takes
// it out again, while the devices' own button stays held the whole time.
TEST(ScriptedControls, ButtonsArePressedAtTheirTimeAndAddedToTheDevices) {
    DEVICES devices;
    devices.word = CABINET_MAGNO_SAVE;
    SCRIPTED_CONTROLS controls(devices, parse("# a game\n0.5 press LEFT_FLIPPER\n1.0 release LEFT_FLIPPER\n"));
    // Returns false because no end line has been reached.
    EXPECT_FALSE(controls.advance(0.25f));
    EXPECT_EQ(controls.read_button_word(), CABINET_MAGNO_SAVE);
    controls.advance(0.25f);
    EXPECT_EQ(controls.read_button_word(), CABINET_MAGNO_SAVE | CABINET_LEFT_FLIPPER);
    controls.advance(0.5f);
    EXPECT_EQ(controls.read_button_word(), CABINET_MAGNO_SAVE);
}

// The end line comes before the tap in the text, yet the tap at 0 still applies on the first
// advance. Reaching 0.1 s reports the end by returning true. On the next advance the tapped button
// is gone, so a tap lasts exactly one advance.
TEST(ScriptedControls, ATapLastsOneFrameAndEndIsReported) {
    DEVICES devices;
    SCRIPTED_CONTROLS controls(devices, parse("0.1 end\n0 tap START\n"));
    EXPECT_TRUE(controls.advance(0.1f));
    EXPECT_EQ(controls.read_button_word(), CABINET_START);
    controls.advance(0.1f);
    EXPECT_EQ(controls.read_button_word(), 0);
}

// name becomes the test's suffix. text is the script's second line. message must appear somewhere
// in the parser's error.
struct BAD_SCRIPT {
    const char* name;
    const char* text;
    const char* message;
};

class ScriptedControlsBadScript : public ::testing::TestWithParam<BAD_SCRIPT> {};

TEST_P(ScriptedControlsBadScript, IsRefusedNamingItsLine) {
    std::vector<SCRIPTED_INPUT_EVENT> events;
    std::string error;
    EXPECT_FALSE(scripted_input_parse(std::string("1 press START\n") + GetParam().text, events, error));
    EXPECT_TRUE(events.empty());
    EXPECT_NE(error.find("line 2: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The name generator returns each case's name. These must be unique and valid as test names, which
// the fixed identifiers above are.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedControlsBadScript,
                         ::testing::Values(BAD_SCRIPT{"UnknownButton", "2 press COIN", "no button"},
                                           BAD_SCRIPT{"UnknownAction", "2 hold START", "expected press"},
                                           BAD_SCRIPT{"NegativeTime", "-1 press START", "not a time"},
                                           BAD_SCRIPT{"TimeNotANumber", "2s press START", "not a time"},
                                           BAD_SCRIPT{"NotFinite", "inf press START", "not a time"},
                                           BAD_SCRIPT{"TwoButtons", "2 press START FIRE", "one button"},
                                           BAD_SCRIPT{"WordsAfterEnd", "2 end now", "nothing may follow"}),
                         [](const ::testing::TestParamInfo<BAD_SCRIPT>& info) { return std::string(info.param.name); });
