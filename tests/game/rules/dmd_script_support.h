#pragma once
// Draws display effects on a headless machine and reads the display list back as text, so a test
// states what a script asks the display to show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/dmd_list_reader.h"
#include "game/rules/rules_game_flow.h"

namespace dmd_script_test {

inline std::string described_list() {
    char text[4096];
    dmd_list_describe(dmd_display_list, DMD_LIST_CAPACITY, text, text + sizeof text);
    return text;
}

// One tick of an effect with this value at this elapsed time; the list it built.
inline std::string drawn(int32_t id, int32_t value, int32_t elapsed) {
    dmd_effect_state = DMD_EFFECT_STATE{};
    dmd_effect_state.id = id;
    dmd_effect_state.time = -1;
    dmd_effect_state.value = value;
    dmd_effect_state.elapsed = elapsed;
    dmd_effect_state.anim_current = DMD_ANIM_NONE;
    dmd_list_reset();
    dmd_effect_tick();
    return described_list();
}

// Players 1..count have joined with ball 1; `up` is the current one (0-based).
inline void players(int32_t count, int32_t up) {
    player_count = count;
    player_up = up;
    current_player = up;
    for (int32_t n = 0; n < count; ++n) {
        player_states[n].in_game = 1;
        player_states[n].ball_number = 1;
    }
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless.host.quiet = true;
        headless.install(nullptr);
        machine_power_up_reset();
        machine_factory_reset();
        dmd_anim_init();
        factory_game = 1;
        players(1, 0);
    }
    HEADLESS_MACHINE headless;
};

struct SCRIPT_CASE {
    std::string name;
    int32_t effect;
    int32_t value;
    int32_t elapsed;
    std::function<void()> setup;
    std::string expected;
};

inline std::string case_name(const ::testing::TestParamInfo<SCRIPT_CASE>& info) { return info.param.name; }

// An effect's completion callback that does nothing.
inline void none() {}
// Four bytes in one value, the first lowest.
inline int32_t packed(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    return static_cast<int32_t>(static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 |
                                static_cast<uint32_t>(b2) << 16 | static_cast<uint32_t>(b3) << 24);
}

}  // namespace dmd_script_test
