/*
 * Converts calendar dates to and from the packed word, and moves the audits' current-time stamp on
 * by one minute per sixty machine seconds. date_pack clamps every field before packing, and
 * date_unpack reads the bit fields back. date_add_minute unpacks, carries and repacks.
 * clock_stamp_second_tick counts seconds in game_data.clock_stamp_seconds.
 */
#include "game/machine/machine_clock.h"

#include <algorithm>

#include "game/machine/game_data.h"
#include "game/machine/machine_services.h"

namespace {

constexpr int32_t DATE_BASE_YEAR = 1997;
// Bits 20-30 hold the year, so the word stays positive.
constexpr int32_t DATE_LAST_YEAR = DATE_BASE_YEAR + 2047;

}  // namespace

int32_t days_in_month(int32_t year, int32_t month) {
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = std::clamp(month, 1, 12);
    if (month == 2) {
        // 2000 counts as a leap year; 2100 does not.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

int32_t date_pack(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
    const int32_t y = std::clamp(year, DATE_BASE_YEAR, DATE_LAST_YEAR) - DATE_BASE_YEAR;
    const int32_t m = std::clamp(month, 1, 12);
    const int32_t d = std::clamp(day, 1, 31);
    const int32_t h = std::clamp(hour, 0, 23);
    const int32_t n = std::clamp(minute, 0, 59);
    // For 1998-03-05 10:07: ((((1 * 16 + 2) * 32 + 4) * 32 + 10) * 64) + 7 = 1188487.
    return ((((y * 16 + m - 1) * 32 + d - 1) * 32 + h) * 64) + n;
}

MACHINE_DATE date_unpack(int32_t packed) {
    // Shifting as unsigned keeps the year field from picking up sign bits.
    const uint32_t bits = static_cast<uint32_t>(packed);
    MACHINE_DATE date;
    date.minute = static_cast<int32_t>(bits & 63u);
    date.hour = static_cast<int32_t>((bits >> 6) & 31u);
    date.day = static_cast<int32_t>((bits >> 11) & 31u) + 1;
    date.month = static_cast<int32_t>((bits >> 16) & 15u) + 1;
    date.year = static_cast<int32_t>(bits >> 20) + DATE_BASE_YEAR;
    return date;
}

int32_t date_packed_now() {
    MACHINE_CALENDAR_TIME now{};
    // A failed read gives 0, which unpacks as 1997-01-01 00:00.
    if (!machine_host().local_time(now)) return 0;
    return date_pack(now.year, now.month, now.day, now.hour, now.minute);
}

int32_t date_add_minute(int32_t packed) {
    MACHINE_DATE date = date_unpack(packed);
    if (++date.minute >= 60) {
        date.minute = 0;
        if (++date.hour >= 24) {
            date.hour = 0;
            // The real calendar: February has 29 days in a leap year.
            if (++date.day > days_in_month(date.year, date.month)) {
                date.day = 1;
                if (++date.month > 12) {
                    date.month = 1;
                    // A year beyond 4044 is clamped back to 4044 by date_pack.
                    ++date.year;
                }
            }
        }
    }
    return date_pack(date.year, date.month, date.day, date.hour, date.minute);
}

void clock_stamp_second_tick() {
    // A stored count outside 0..59 (a damaged file) restarts the minute rather than overflowing.
    const int32_t seconds = std::clamp(game_data.clock_stamp_seconds, 0, 59) + 1;
    if (seconds < 60) {
        game_data.clock_stamp_seconds = seconds;
        return;
    }
    game_data.clock_stamp_seconds = 0;
    game_data.stamps[STAMP_CURRENT_TIME] = date_add_minute(game_data.stamps[STAMP_CURRENT_TIME]);
}
