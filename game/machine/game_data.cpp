#include "game/machine/game_data.h"

#include <algorithm>

#include "game/machine/machine_clock.h"
#include "game/machine/machine_services.h"
#include "game/machine/supervisor.h"

namespace {

int32_t saturating_add(int32_t value, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(value) + amount;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t date_of_first_power_up() { return date_pack(1997, 3, 19, 0, 0); }

}  // namespace

void clock_stamps_reset() {
    const int32_t now = date_packed_now();
    game_data.stamps[STAMP_CURRENT_TIME] = now != 0 ? now : date_of_first_power_up();
    for (int32_t i = 1; i < STAMP_COUNT; ++i) game_data.stamps[i] = date_of_first_power_up();
}

void machine_factory_reset() {
    clock_stamps_reset();
    game_data.stamps[STAMP_FACTORY_RESET] = game_data.stamps[STAMP_CURRENT_TIME];
    for (int32_t& audit : game_data.audits) audit = 0;
    game_data.stamps[STAMP_AUDITS_CLEARED] = game_data.stamps[STAMP_CURRENT_TIME];
    game_data.credits = 0;
    game_data.stamps[STAMP_CREDITS_CLEARED] = game_data.stamps[STAMP_CURRENT_TIME];
    game_data.clock_stamp_seconds = 0;
}

void game_data_load() {
    game_data.play_seconds_total = 0;
    machine_factory_reset();
    machine_game_data_file().load_game_data(&game_data, sizeof game_data);
    game_data_state.coin_count = 0;
}

void game_data_save() {
    if (!machine_game_data_file().save_game_data(&game_data, sizeof game_data))
        machine_log("The game data could not be saved");
}

void audit_add(int32_t audit, int32_t amount) {
    if (audit < 0 || audit >= AUDIT_COUNT) return;
    game_data.audits[audit] = saturating_add(game_data.audits[audit], amount);
}

void credits_add(int32_t count) {
    game_data.credits = saturating_add(game_data.credits, count);
    knocker_add(count);
}

void credits_add_keep_max(int32_t count, int32_t delay_cs) {
    game_data.credits = saturating_add(game_data.credits, count);
    knocker_add_keep_max(count, delay_cs);
}
