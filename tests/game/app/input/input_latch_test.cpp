// The latch that lets every change of a key or button between two frames reach a frame of its
// own, in order, whatever the frame rate.
#include <gtest/gtest.h>

#include <string>

#include "game/app/input/input_latch.h"

namespace {

struct LATCH_CASE {
    const char* name;
    bool held_before;
    // 'D' down, 'U' up, '|' a new frame begins and reads the state.
    const char* script;
    const char* reads;  // one digit per frame
};

std::string play(const LATCH_CASE& c) {
    INPUT_LATCH latch;
    if (c.held_before) {
        input_latch_set(latch, true);
        input_latch_next_frame(latch);
    }
    std::string reads;
    for (const char* p = c.script; *p != '\0'; ++p) {
        if (*p == 'D' || *p == 'U') input_latch_set(latch, *p == 'D');
        if (*p == '|') {
            input_latch_next_frame(latch);
            reads += latch.down ? '1' : '0';
        }
    }
    return reads;
}

class Latch : public ::testing::TestWithParam<LATCH_CASE> {};

TEST_P(Latch, EveryChangeReachesAFrameInOrder) { EXPECT_EQ(play(GetParam()), GetParam().reads) << GetParam().script; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Latch,
    ::testing::Values(
        LATCH_CASE{"PressAndReleaseWithinOneFrame", false, "DU|||", "100"},
        LATCH_CASE{"ReleaseAndPressWithinOneFrame", true, "UD|||", "011"},
        LATCH_CASE{"HeldOverFramesWithRepeats", false, "D|D|DD|U|", "1110"},
        LATCH_CASE{"PressReadAtOnceReleasedLater", false, "D|U|", "10"},
        LATCH_CASE{"EachTapWithinOneFrameCounts", false, "DUDU||||", "1010"},
        // A change shows at once and four wait: five changes are the most one gap between frames
        // keeps apart.
        LATCH_CASE{"FiveChangesAtTheBound", false, "DUDUD||||||", "101011"},
        // One past the bound: the last tap merges into the one before, and the key ends up.
        LATCH_CASE{"SixChangesOnePastTheBound", false, "DUDUDU|||||", "10100"},
        LATCH_CASE{"ManyTapsEndInTheLatestState", false, "DUDUDUDUDUDUD|||||||", "1010111"},
        LATCH_CASE{"ATapWhileAPressWaits", false, "D|U|DU|||", "10100"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
