// The checks the slave scene makes on what its master sends before anything changes, each at its
// bound and one past it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "game/presentation/scene/slave_scene.h"

namespace {

// kNaN and kInf are the non-finite values fed to the checks.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// above and below give the next float up or down, so a case lands exactly one step past a bound.
float above(float x) { return std::nextafter(x, kInf); }
float below(float x) { return std::nextafter(x, -kInf); }

// Builds a message of the given type and fills only the two payload floats. One helper therefore
// serves both the position and scale kinds.
SLAVE_MESSAGE pair_message(SLAVE_MESSAGE_TYPE type, float a, float b) {
    SLAVE_MESSAGE message = slave_message_make(type);
    message.payload.scale = {a, b};  // a position lies in the same two floats
    return message;
}

// For each kind, values on a bound are taken unchanged, and values one float past a bound are
// taken but clamped onto it. A NaN or an infinity in either float refuses the message.
TEST(SlaveSceneReceived, PlacementsMustBeFiniteAndAreClampedIntoTheirRanges) {
    struct RANGES {
        SLAVE_MESSAGE_TYPE type;
        float low_a, high_a, low_b, high_b;
    };
    const RANGES kinds[] = {
        {SLAVE_MESSAGE_TYPE::DMD_POSITION, 0.0f, 1.0f, 0.0f, 1.0f},
        {SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION, 0.0f, 1.0f, 0.0f, 1.0f},
        {SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_POSITION, 0.0f, 1.0f, 0.0f, 1.0f},
        {SLAVE_MESSAGE_TYPE::DMD_SCALE, 0.1f, 3.0f, 0.5f, 3.0f},
        {SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE, 0.5f, 1.5f, 0.5f, 3.0f},
        {SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_SCALE, 0.5f, 1.5f, 0.5f, 3.0f},
    };
    for (const RANGES& k : kinds) {
        struct CASE {
            float a, b;
            bool taken;
            float taken_a, taken_b;
        };
        const CASE cases[] = {
            {k.low_a, k.low_b, true, k.low_a, k.low_b},
            {k.high_a, k.high_b, true, k.high_a, k.high_b},
            {below(k.low_a), below(k.low_b), true, k.low_a, k.low_b},
            {above(k.high_a), above(k.high_b), true, k.high_a, k.high_b},
            {kNaN, k.low_b, false, 0, 0},
            {k.low_a, kNaN, false, 0, 0},
            {kInf, k.low_b, false, 0, 0},
            {k.low_a, kInf, false, 0, 0},
            {-kInf, k.low_b, false, 0, 0},
            {k.low_a, -kInf, false, 0, 0},
        };
        for (const CASE& c : cases) {
            SLAVE_MESSAGE message = pair_message(k.type, c.a, c.b);
            const char* refusal = slave_scene_check_message(message);
            SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(k.type) << " (" << c.a << ", " << c.b << ")");
            EXPECT_EQ(refusal == nullptr, c.taken) << (refusal ? refusal : "taken");
            // Clamped values are checked only when the message was taken.
            if (refusal != nullptr || !c.taken) continue;
            EXPECT_EQ(message.payload.scale.scale, c.taken_a);
            EXPECT_EQ(message.payload.scale.y_scale_multiplier, c.taken_b);
        }
    }
}

// Only rotations 0, 1 and 2 are taken. The checks reach down to INT_MIN and up to INT_MAX.
TEST(SlaveSceneReceived, TheRotationIsZeroOneOrTwo) {
    for (const std::int32_t rotation : {INT_MIN, -1, 0, 1, 2, 3, INT_MAX}) {
        SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::SCREEN_ROTATION);
        message.payload.rotation = rotation;
        const bool taken = rotation >= 0 && rotation <= 2;
        EXPECT_EQ(slave_scene_check_message(message) == nullptr, taken) << rotation;
    }
}

// One float above the maximum, and 1000, both become the maximum. One float below the maximum is
// kept as sent, and −1 becomes 0. The message is still taken.
TEST(SlaveSceneReceived, LightLevelsMustBeFiniteAndAreClampedToTheirMaximum) {
    constexpr float max = SLAVE_SCENE_LIGHT_LEVEL_MAX;
    SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS);
    LIGHT_LEVELS& levels = message.payload.light_levels;
    levels.light_groups[0] = max;
    levels.light_groups[3] = above(max);
    levels.lamps[0] = 1000.0f;
    levels.lamps[SLAVE_LAMP_COUNT - 1] = below(max);
    levels.flashers[0] = -1.0f;
    levels.flashers[SLAVE_FLASHER_COUNT - 1] = above(max);
    ASSERT_EQ(slave_scene_check_message(message), nullptr);
    EXPECT_EQ(levels.light_groups[0], max);
    EXPECT_EQ(levels.light_groups[3], max);
    EXPECT_EQ(levels.lamps[0], max);
    EXPECT_EQ(levels.lamps[SLAVE_LAMP_COUNT - 1], below(max));
    EXPECT_EQ(levels.flashers[0], 0.0f);
    EXPECT_EQ(levels.flashers[SLAVE_FLASHER_COUNT - 1], max);

    // One value that is no number refuses the whole message: the first group, a lamp, the last flasher.
    constexpr int kValues = sizeof(LIGHT_LEVELS) / sizeof(float);
    // Each case starts from a payload of all zeros with one bad float copied in, which treats
    // LIGHT_LEVELS as a run of floats. The refusal text must match exactly.
    for (const int at : {0, SLAVE_LIGHT_GROUP_COUNT + 40, kValues - 1}) {
        for (const float bad : {kNaN, kInf, -kInf}) {
            SLAVE_MESSAGE one_bad = slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS);
            float values[kValues] = {};
            values[at] = bad;
            std::memcpy(&one_bad.payload.light_levels, values, sizeof values);
            EXPECT_STREQ(slave_scene_check_message(one_bad), "a level is not a finite number") << at << " " << bad;
        }
    }
}

TEST(SlaveSceneReceived, OnlyWholePagesAreTakenWithLevelsAboveTheDisplaysLargestShownAtIt) {
    // The first and last five bytes hold 0, 14, 15, 16 and 255, and the rest are 0.
    std::vector<unsigned char> received(DOT_MATRIX_DISPLAY_FRAME_SIZE, 0);
    const unsigned char sent[] = {0, 14, 15, 16, 255};
    for (std::size_t i = 0; i < sizeof sent; ++i) {
        received[i] = sent[i];
        received[DOT_MATRIX_DISPLAY_FRAME_SIZE - 1 - i] = sent[i];
    }
    // The page is filled with 99 so that any write by a refused call would show.
    std::vector<std::uint8_t> page(DOT_MATRIX_DISPLAY_FRAME_SIZE, 99);
    // Only a whole page is taken.
    for (const std::size_t size : {DOT_MATRIX_DISPLAY_FRAME_SIZE - 1, DOT_MATRIX_DISPLAY_FRAME_SIZE + 1, std::size_t{0}}) {
        EXPECT_FALSE(slave_scene_take_page(received.data(), size, page.data())) << size;
        EXPECT_EQ(page[0], 99) << size;
    }
    ASSERT_TRUE(slave_scene_take_page(received.data(), DOT_MATRIX_DISPLAY_FRAME_SIZE, page.data()));
    // 0 and 14 are shown as sent, while 15, 16 and 255 all show as 15. This holds at both ends,
    // and the untouched middle stays 0.
    const std::uint8_t shown[] = {0, 14, 15, 15, 15};
    for (std::size_t i = 0; i < sizeof shown; ++i) {
        EXPECT_EQ(page[i], shown[i]) << i;
        EXPECT_EQ(page[DOT_MATRIX_DISPLAY_FRAME_SIZE - 1 - i], shown[i]) << i;
    }
    EXPECT_EQ(page[DOT_MATRIX_DISPLAY_FRAME_SIZE / 2], 0);
}

// Any flag byte other than 0 is taken and rewritten as 1, and 0 stays 0.
TEST(SlaveSceneReceived, AFlagByteOtherThanZeroIsTrue) {
    for (const SLAVE_MESSAGE_TYPE type : {SLAVE_MESSAGE_TYPE::DMD_FLIPPED, SLAVE_MESSAGE_TYPE::FULL_SCREEN}) {
        for (const int sent : {0, 1, 2, 255}) {
            SLAVE_MESSAGE message = slave_message_make(type);
            message.payload.flag = static_cast<std::uint8_t>(sent);
            EXPECT_EQ(slave_scene_check_message(message), nullptr);
            EXPECT_EQ(message.payload.flag, sent != 0 ? 1 : 0) << static_cast<int>(type) << " " << sent;
        }
    }
}

// END and CABINET_OUTPUTS messages are taken with their payload bytes left exactly as sent.
TEST(SlaveSceneReceived, OtherMessagesPassUnchanged) {
    for (const SLAVE_MESSAGE_TYPE type : {SLAVE_MESSAGE_TYPE::END, SLAVE_MESSAGE_TYPE::CABINET_OUTPUTS}) {
        SLAVE_MESSAGE message = slave_message_make(type);
        message.payload.bytes[0] = 7;
        message.payload.bytes[100] = 0xFF;
        EXPECT_EQ(slave_scene_check_message(message), nullptr);
        EXPECT_EQ(message.payload.bytes[0], 7);
        EXPECT_EQ(message.payload.bytes[100], 0xFF);
    }
}

}  // namespace
