#pragma once
// The packed calendar word shared by the machine clock, the audit stamps and the display:
// bits 0-5 minute, 6-10 hour, 11-15 day - 1, 16-19 month - 1, 20 and up year - 1997.
#include <cstdint>

struct MACHINE_DATE {
    int32_t year;    // 1997 and up
    int32_t month;   // 1..12
    int32_t day;     // 1..31
    int32_t hour;    // 0..23
    int32_t minute;  // 0..59
};

// Packs a date. Years before 1997 count as 1997; out-of-range fields are clamped so that the word
// always decodes to a date.
int32_t date_pack(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
MACHINE_DATE date_unpack(int32_t packed);
// The local calendar time, packed; 0 when the clock can't be read.
int32_t date_packed_now();
// The packed date one minute later, with carries through hours, days (by the real calendar,
// leap years included), months and years.
int32_t date_add_minute(int32_t packed);
int32_t days_in_month(int32_t year, int32_t month);

// One second of machine time: every 60th call advances the audits' current-time stamp by a minute.
void clock_stamp_second_tick();
