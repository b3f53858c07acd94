#pragma once
// The machine's identifier spaces, units and step rates. Every identifier is a plain index into
// the arrays that carry its name; the names are the texts the operator tests show.
#include <cstdint>

// Switches, in switch-test order.
enum SWITCH_ID : int32_t {
    SWITCH_PLUNGER_LANE = 0,
    SWITCH_LOWER_LEFT_OUTLANE = 1,
    SWITCH_HIGHER_LEFT_OUTLANE = 2,
    SWITCH_LEFT_INLANE = 3,
    SWITCH_RIGHT_INLANE = 4,
    SWITCH_RIGHT_OUTLANE = 5,
    SWITCH_MAGNO_LOCK = 6,
    SWITCH_LOCK_1 = 7,
    SWITCH_LOCK_2 = 8,
    SWITCH_LOCK_3 = 9,
    SWITCH_WARP_W = 10,
    SWITCH_WARP_A = 11,
    SWITCH_WARP_R = 12,
    SWITCH_WARP_P = 13,
    SWITCH_LEFT_ORBIT_LOW = 14,
    SWITCH_LEFT_ORBIT_HIGH = 15,
    SWITCH_LEFT_RAMP_ENTRY = 16,
    SWITCH_LEFT_RAMP_EXIT = 17,
    SWITCH_RIGHT_ORBIT_LOW = 18,
    SWITCH_RIGHT_ORBIT_HIGH = 19,
    SWITCH_RIGHT_RAMP_ENTRY = 20,
    SWITCH_RIGHT_RAMP_EXIT = 21,
    SWITCH_MAGNET_M = 22,
    SWITCH_MAGNET_A = 23,
    SWITCH_MAGNET_G = 24,
    SWITCH_MAGNET_N = 25,
    SWITCH_MAGNET_E = 26,
    SWITCH_MAGNET_T = 27,
    SWITCH_TOP_RAMP_ENTRY = 28,
    SWITCH_TOP_RAMP_EXIT = 29,
    SWITCH_MIDDLE_RAMP_ENTRY = 30,
    SWITCH_MIDDLE_RAMP_EXIT = 31,
    SWITCH_MIDDLE_ORBIT_EXIT = 32,
    SWITCH_SPINNER = 33,
    SWITCH_MIDDLE_SCOOP = 34,
    SWITCH_TOP_SCOOP = 35,
    SWITCH_LEFT_ROLLOVER = 36,
    SWITCH_RIGHT_ROLLOVER = 37,
    SWITCH_LEFT_SLING = 38,
    SWITCH_RIGHT_SLING = 39,
    SWITCH_BOTTOM_JET_BUMPER = 40,
    SWITCH_LEFT_JET_BUMPER = 41,
    SWITCH_RIGHT_JET_BUMPER = 42,
    SWITCH_TIME_ZONE_LOCK_ALPHA = 43,
    SWITCH_TIME_ZONE_LOCK_BETA = 44,
    SWITCH_TIME_ZONE_LOCK_GAMMA = 45,
    SWITCH_TIME_ZONE_LOCK_DELTA = 46,
    SWITCH_TROUGH_1 = 47,
    SWITCH_TROUGH_2 = 48,
    SWITCH_TROUGH_3 = 49,
    SWITCH_TROUGH_4 = 50,
    SWITCH_TROUGH_5 = 51,
    SWITCH_TROUGH_6 = 52,
    SWITCH_TROUGH_7 = 53,
    SWITCH_TROUGH_8 = 54,
    SWITCH_TROUGH_9 = 55,
    SWITCH_TROUGH_10 = 56,
    SWITCH_PLUMB_BOB = 57,
    SWITCH_SLAM_TILT = 58,
    SWITCH_CRYSTAL_HOME = 59,
    SWITCH_CRYSTAL_LOCKED = 60,
    SWITCH_ARM_HIGH = 61,
    SWITCH_ARM_LOW = 62,
    SWITCH_LL_FLIPPER_EOS = 63,
    SWITCH_LR_FLIPPER_EOS = 64,
    SWITCH_UL_FLIPPER_EOS = 65,
    SWITCH_UR_FLIPPER_EOS = 66,
    SWITCH_START = 67,
    SWITCH_FIRE = 68,
    SWITCH_LEFT_FLIPPER = 69,
    SWITCH_RIGHT_FLIPPER = 70,
    SWITCH_MAGNO_SAVE = 71,
    SWITCH_COUNT = 72
};

// Solenoids, in solenoid-test order. The flippers are not in this numbering.
enum COIL_ID : int32_t {
    COIL_PLUNGER = 0,
    COIL_TROUGH_EJECT = 1,
    COIL_KNOCKER = 2,
    COIL_LEFT_SLINGSHOT = 3,
    COIL_RIGHT_SLINGSHOT = 4,
    COIL_LEFT_JET_BUMPER = 5,
    COIL_RIGHT_JET_BUMPER = 6,
    COIL_BOTTOM_JET_BUMPER = 7,
    COIL_LEFT_DROPS_UP = 8,
    COIL_RIGHT_DROPS_UP = 9,
    COIL_LOCK_RELEASE_1 = 10,
    COIL_LOCK_RELEASE_2 = 11,
    COIL_LOCK_RELEASE_3 = 12,
    COIL_LOCK_RELEASE_ALPHA = 13,
    COIL_LOCK_RELEASE_BETA = 14,
    COIL_LOCK_RELEASE_GAMMA = 15,
    COIL_LOCK_RELEASE_DELTA = 16,
    COIL_MIDDLE_EJECT = 17,
    COIL_TOP_EJECT_STRONG = 18,
    COIL_TOP_EJECT_WEAK = 19,
    COIL_MIDDLE_RAMP_DOWN = 20,
    COIL_HIGH_DIVERTER = 21,
    COIL_LOW_DIVERTER = 22,
    COIL_MIDDLE_SCOOP_RETRACT = 23,
    COIL_MAGNO_SAVE = 24,
    COIL_MAGNO_LOCK = 25,
    COIL_COUNT = 26
};

// Flippers: each has a power and a hold coil of its own.
enum FLIPPER_ID : int32_t {
    FLIPPER_LOWER_LEFT = 0,
    FLIPPER_LOWER_RIGHT = 1,
    FLIPPER_UPPER_RIGHT = 2,
    FLIPPER_COUNT = 3
};

// Lamp outputs, in single-lamp-test order.
enum LAMP_ID : int32_t {
    LAMP_SCAN_S = 0,
    LAMP_SCAN_C = 1,
    LAMP_SCAN_A = 2,
    LAMP_SCAN_N = 3,
    LAMP_WARP_W = 4,
    LAMP_WARP_A = 5,
    LAMP_WARP_R = 6,
    LAMP_WARP_P = 7,
    LAMP_LEFT_ORBIT_ARROW = 8,
    LAMP_LEFT_ORBIT_MYSTERY = 9,
    LAMP_LEFT_ORBIT_SUPER_WARP = 10,
    LAMP_LEFT_ORBIT_LIGHT_VIDEO = 11,
    LAMP_LEFT_ORBIT_HOLD_JETS = 12,
    LAMP_LEFT_ORBIT_HOLD_X = 13,
    LAMP_LT_RAMP_TRIPLE_JACKPOT = 14,
    LAMP_LT_RAMP_DOUBLE_JACKPOT = 15,
    LAMP_LT_RAMP_JACKPOT = 16,
    LAMP_LT_RAMP_ARROW = 17,
    LAMP_LT_RAMP_5 = 18,
    LAMP_LT_RAMP_4 = 19,
    LAMP_LT_RAMP_3 = 20,
    LAMP_LT_RAMP_2 = 21,
    LAMP_LT_RAMP_1 = 22,
    LAMP_MAGNET_M = 23,
    LAMP_MAGNET_A = 24,
    LAMP_MAGNET_G = 25,
    LAMP_MAGNET_N = 26,
    LAMP_MAGNET_E = 27,
    LAMP_MAGNET_T = 28,
    LAMP_TOP_RAMP_ULTRA_JACKPOT = 29,
    LAMP_TOP_RAMP_SUPER_JACKPOT = 30,
    LAMP_TOP_RAMP_EXPLORE_CONT = 31,
    LAMP_TOP_RAMP_ARROW = 32,
    LAMP_MIDDLE_RAMP_ARROW = 33,
    LAMP_MIDDLE_RAMP_LOCK = 34,
    LAMP_MIDDLE_RAMP_4 = 35,
    LAMP_MIDDLE_RAMP_3 = 36,
    LAMP_MIDDLE_RAMP_2 = 37,
    LAMP_MIDDLE_RAMP_1 = 38,
    LAMP_CENTRE_ARROW = 39,
    LAMP_CENTRE_EXTRA_BALL = 40,
    LAMP_CENTRE_VIDEO_MODE = 41,
    LAMP_CENTRE_SCAN = 42,
    LAMP_CENTRE_TIME_WARP = 43,
    LAMP_CENTRE_LOCK = 44,
    LAMP_LEFT_ROLLOVER = 45,
    LAMP_RIGHT_ROLLOVER = 46,
    LAMP_LEFT_JET_BUMPER = 47,
    LAMP_RIGHT_JET_BUMPER = 48,
    LAMP_BOTTOM_JET_BUMPER = 49,
    LAMP_RT_RAMP_TRIPLE_JACKPOT = 50,
    LAMP_RT_RAMP_DOUBLE_JACKPOT = 51,
    LAMP_RT_RAMP_JACKPOT = 52,
    LAMP_RT_RAMP_ARROW = 53,
    LAMP_RT_RAMP_5 = 54,
    LAMP_RT_RAMP_4 = 55,
    LAMP_RT_RAMP_3 = 56,
    LAMP_RT_RAMP_2 = 57,
    LAMP_RT_RAMP_1 = 58,
    LAMP_RIGHT_ORBIT_ARROW = 59,
    LAMP_RT_ORBIT_QUICK_SHOT_5 = 60,
    LAMP_RT_ORBIT_QUICK_SHOT_4 = 61,
    LAMP_RT_ORBIT_QUICK_SHOT_3 = 62,
    LAMP_RT_ORBIT_QUICK_SHOT_2 = 63,
    LAMP_RT_ORBIT_QUICK_SHOT_1 = 64,
    LAMP_MAGNOSAVE = 65,
    LAMP_ATLANTIS = 66,
    LAMP_EUROPE = 67,
    LAMP_AUSTRALASIA = 68,
    LAMP_ANTARCTICA = 69,
    LAMP_NORTH_AMERICA = 70,
    LAMP_SOUTH_AMERICA = 71,
    LAMP_ASIA = 72,
    LAMP_AFRICA = 73,
    LAMP_BALL_SAVER = 74,
    LAMP_SHOOT_AGAIN = 75,
    LAMP_LOCK_THREE = 76,
    LAMP_LOCK_TWO = 77,
    LAMP_LOCK_ONE = 78,
    LAMP_CRYSTAL = 79,
    LAMP_TIME_ZONE_ALPHA = 80,
    LAMP_TIME_ZONE_BETA = 81,
    LAMP_TIME_ZONE_GAMMA = 82,
    LAMP_TIME_ZONE_DELTA = 83,
    LAMP_UNNAMED_84 = 84,
    LAMP_COUNT = 85
};

enum FLASHER_ID : int32_t {
    FLASHER_LEFT_RETURN_LANE = 0,
    FLASHER_RIGHT_RETURN_LANE = 1,
    FLASHER_TIME_MACHINE = 2,
    FLASHER_TIME_ZONE_LOCK_ALPHA = 3,
    FLASHER_TIME_ZONE_LOCK_BETA = 4,
    FLASHER_TIME_ZONE_LOCK_GAMMA = 5,
    FLASHER_TIME_ZONE_LOCK_DELTA = 6,
    FLASHER_CRYSTAL = 7,
    FLASHER_COUNT = 8
};

// Test-menu names, indexed by the identifiers above ("" for the unnamed lamp 84).
extern const char* const switch_names[SWITCH_COUNT];
extern const char* const coil_names[COIL_COUNT];
extern const char* const lamp_names[LAMP_COUNT];
extern const char* const flasher_names[FLASHER_COUNT];
// Flipper test texts: holding and power coil of each flipper, flipper by flipper.
extern const char* const flipper_coil_names[FLIPPER_COUNT * 2];

// Other identifier spaces whose tables live with their own records.
constexpr int32_t SOUND_EFFECT_COUNT = 960;
constexpr int32_t MUSIC_TRACK_COUNT = 33;
constexpr int32_t LAMP_SHOW_COUNT = 28;
constexpr int32_t DISPLAY_EFFECT_COUNT = 158;
constexpr int32_t DATA_FILE_ROW_COUNT = 234;
constexpr int32_t ADJUSTMENT_COUNT = 59;
constexpr int32_t AUDIT_COUNT = 155;
constexpr int32_t BALL_COUNT = 10;

// Step rates: simulation ticks per second, and the three slower steps spread over them.
constexpr int32_t MACHINE_TICKS_PER_SECOND = 1050;
constexpr int32_t MACHINE_STEP_60_RATE = 60;  // the frame-rate constant (lamp fader, coils, mechanisms)
constexpr int32_t MACHINE_TICK_RATE = 50;     // supervisor, rules, display scripts
constexpr int32_t DISPLAY_STEP_RATE = 120;    // five calls make one display frame
constexpr int32_t PHASE_COUNTER_START = MACHINE_TICKS_PER_SECOND / 2;
// Rule timers and the machine clock are centiseconds; one machine tick is 2 of them.
constexpr int32_t CENTISECONDS_PER_MACHINE_TICK = 2;

// Units of the integer arithmetic.
constexpr int32_t FIXED_ONE = 0x10000;          // 16.16 playfield pixels, coil and mechanism travel
constexpr int32_t ANGLE_FULL_TURN = 0x10000;    // 16-bit fraction of a turn
constexpr int32_t TRIG_ONE = 0x1000000;         // 8.24 sine and cosine
constexpr int32_t LIGHT_FULL = 256;             // lamp, flasher, GI and backbox intensities
constexpr int32_t SOUND_VOLUME_MAX = 127;
constexpr int32_t SOUND_PAN_LEFT = -128;
constexpr int32_t SOUND_PAN_RIGHT = 128;

inline bool switch_id_valid(int32_t id) { return id >= 0 && id < SWITCH_COUNT; }
inline bool coil_id_valid(int32_t id) { return id >= 0 && id < COIL_COUNT; }
inline bool lamp_id_valid(int32_t id) { return id >= 0 && id < LAMP_COUNT; }
inline bool flasher_id_valid(int32_t id) { return id >= 0 && id < FLASHER_COUNT; }
