#pragma once
// The records the game exchanges with its slave processes (the windows on further monitors, the
// display program, an outside feedback program) over named message queues, and the queues' names.
// Outside programs depend on these bytes and names, so they are pinned here by static asserts.
// Nothing of the engine is included: the display slave program shares this header as it is.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The records are laid out as they lie in memory: little-endian, IEEE single-precision floats.
static_assert(std::endian::native == std::endian::little, "the slave records are little-endian");
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "the slave records carry IEEE floats");

// Every message on the command and reply queues has exactly this size.
constexpr std::size_t SLAVE_MESSAGE_SIZE = 392;
// The only message on the frame queue: the display's front page, 128 dots a row, 32 rows from the
// top, one byte of brightness 0..15 a dot.
constexpr int DOT_MATRIX_DISPLAY_FRAME_WIDTH = 128;
constexpr int DOT_MATRIX_DISPLAY_FRAME_HEIGHT = 32;
constexpr std::size_t DOT_MATRIX_DISPLAY_FRAME_SIZE = 4096;
constexpr std::uint8_t DOT_MATRIX_DISPLAY_MAX_LEVEL = 15;
static_assert(DOT_MATRIX_DISPLAY_FRAME_SIZE == DOT_MATRIX_DISPLAY_FRAME_WIDTH * DOT_MATRIX_DISPLAY_FRAME_HEIGHT);

// Queue capacities, in messages.
constexpr unsigned SLAVE_COMMAND_QUEUE_CAPACITY = 30;
constexpr unsigned SLAVE_REPLY_QUEUE_CAPACITY = 30;
constexpr unsigned SLAVE_FRAME_QUEUE_CAPACITY = 3;

// A slave called N has the queues N + suffix (after the test prefix, below).
constexpr const char* SLAVE_COMMAND_QUEUE_SUFFIX = "_master_to_slave";
constexpr const char* SLAVE_REPLY_QUEUE_SUFFIX = "_slave_to_master";
constexpr const char* SLAVE_FRAME_QUEUE_SUFFIX = "_dot_matrix_display_data";

// The slave names; a process started with another name shows nothing.
constexpr const char* SLAVE_NAME_BACKBOX = "backbox";
constexpr const char* SLAVE_NAME_DMD = "dmd";
constexpr const char* SLAVE_NAME_BACKGLASS = "backglass";
constexpr const char* SLAVE_NAME_FEEDBACK = "feedback";

enum class SLAVE_MESSAGE_TYPE : std::int32_t {
    READY = 0,                   // slave -> master, no payload
    END = 1,                     // master -> slave, no payload
    CABINET_OUTPUTS = 2,         // master -> feedback slave, CABINET_OUTPUTS
    WINDOW_RECTANGLE = 3,        // slave -> master, SLAVE_WINDOW_RECTANGLE
    DMD_POSITION = 4,            // SLAVE_POSITION
    DMD_SCALE = 5,               // SLAVE_SCALE
    DMD_FLIPPED = 6,             // flag
    SCREEN_ROTATION = 7,         // rotation 0..2
    BACKGLASS_POSITION = 8,      // SLAVE_POSITION
    BACKGLASS_SCALE = 9,         // SLAVE_SCALE
    SPEAKER_PANEL_POSITION = 10, // SLAVE_POSITION
    SPEAKER_PANEL_SCALE = 11,    // SLAVE_SCALE
    LIGHT_LEVELS = 12,           // LIGHT_LEVELS
    FULL_SCREEN = 13,            // flag
};
constexpr std::int32_t SLAVE_MESSAGE_TYPE_COUNT = 14;

constexpr bool slave_message_type_is_known(std::int32_t type) { return type >= 0 && type < SLAVE_MESSAGE_TYPE_COUNT; }

// Where a picture sits, as fractions of the window (0..1).
struct SLAVE_POSITION {
    float x;
    float y;
};

struct SLAVE_SCALE {
    float scale;
    float y_scale_multiplier;
};

// The slave's windowed-mode window, in screen points.
struct SLAVE_WINDOW_RECTANGLE {
    float x;
    float y;
    float width;
    float height;
};

constexpr int SLAVE_FLASHER_COUNT = 8;
constexpr int SLAVE_SOLENOID_COUNT = 26;
constexpr int SLAVE_FLIPPER_COUNT = 3;
constexpr int SLAVE_BUTTON_LIGHT_COUNT = 3;
constexpr int SLAVE_LIGHT_GROUP_COUNT = 4;
constexpr int SLAVE_LAMP_COUNT = 85;

// What a cabinet's own lights and solenoids would show.
struct CABINET_OUTPUTS {
    float flasher_intensities[SLAVE_FLASHER_COUNT];   // 0..1 by flasher
    std::int32_t solenoids[SLAVE_SOLENOID_COUNT];     // 1 energised, 0 not
    std::int32_t flippers[SLAVE_FLIPPER_COUNT];       // 1 when the power or the hold coil is on
    std::int32_t button_lights[SLAVE_BUTTON_LIGHT_COUNT];  // START, FIRE, MAGNOSAVE: 1 lit
};

enum SLAVE_BUTTON_LIGHT { SLAVE_BUTTON_LIGHT_START = 0, SLAVE_BUTTON_LIGHT_FIRE = 1, SLAVE_BUTTON_LIGHT_MAGNOSAVE = 2 };
enum SLAVE_LIGHT_GROUP {
    SLAVE_LIGHT_GROUP_AMBIENT = 0,
    SLAVE_LIGHT_GROUP_GI = 1,
    SLAVE_LIGHT_GROUP_DMD = 2,
    SLAVE_LIGHT_GROUP_BACKBOX = 3
};

struct LIGHT_LEVELS {
    float light_groups[SLAVE_LIGHT_GROUP_COUNT];  // ambient, GI, DMD, backbox
    float lamps[SLAVE_LAMP_COUNT];                // by lamp index
    float flashers[SLAVE_FLASHER_COUNT];          // by flasher index
};

// One message of the command or reply queue: the type, then the type's payload. Bytes after the
// payload mean nothing; every message sent is zero-filled first (slave_message_make), so nothing of
// the sender's memory leaves the process.
struct SLAVE_MESSAGE {
    std::int32_t type;
    union PAYLOAD {
        unsigned char bytes[SLAVE_MESSAGE_SIZE - 4];
        SLAVE_POSITION position;
        SLAVE_SCALE scale;
        std::uint8_t flag;        // a bool: nonzero is true
        std::int32_t rotation;    // 0..2
        SLAVE_WINDOW_RECTANGLE window_rectangle;
        CABINET_OUTPUTS cabinet_outputs;
        LIGHT_LEVELS light_levels;
    } payload;
};

static_assert(sizeof(SLAVE_MESSAGE) == SLAVE_MESSAGE_SIZE);
static_assert(sizeof(CABINET_OUTPUTS) == 160);
static_assert(sizeof(LIGHT_LEVELS) == 388);
static_assert(offsetof(SLAVE_MESSAGE, type) == 0);
static_assert(offsetof(SLAVE_MESSAGE, payload) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.position.x) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.position.y) == 8);
static_assert(offsetof(SLAVE_MESSAGE, payload.scale.scale) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.scale.y_scale_multiplier) == 8);
static_assert(offsetof(SLAVE_MESSAGE, payload.flag) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.rotation) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.window_rectangle.x) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.window_rectangle.y) == 8);
static_assert(offsetof(SLAVE_MESSAGE, payload.window_rectangle.width) == 12);
static_assert(offsetof(SLAVE_MESSAGE, payload.window_rectangle.height) == 16);
static_assert(offsetof(SLAVE_MESSAGE, payload.cabinet_outputs.flasher_intensities) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.cabinet_outputs.solenoids) == 36);
static_assert(offsetof(SLAVE_MESSAGE, payload.cabinet_outputs.flippers) == 140);
static_assert(offsetof(SLAVE_MESSAGE, payload.cabinet_outputs.button_lights) == 152);
static_assert(offsetof(SLAVE_MESSAGE, payload.cabinet_outputs.button_lights[2]) + 4 == 164);
static_assert(offsetof(SLAVE_MESSAGE, payload.light_levels.light_groups) == 4);
static_assert(offsetof(SLAVE_MESSAGE, payload.light_levels.lamps) == 20);
static_assert(offsetof(SLAVE_MESSAGE, payload.light_levels.flashers) == 360);
static_assert(offsetof(SLAVE_MESSAGE, payload.light_levels.flashers[7]) + 4 == SLAVE_MESSAGE_SIZE);

// A message of that type with every byte zero.
inline SLAVE_MESSAGE slave_message_make(SLAVE_MESSAGE_TYPE type) {
    SLAVE_MESSAGE message;
    std::memset(&message, 0, sizeof message);
    message.type = static_cast<std::int32_t>(type);
    return message;
}

// Received bytes as a message: false unless there are exactly SLAVE_MESSAGE_SIZE of them.
inline bool slave_message_from_bytes(const void* bytes, std::size_t size, SLAVE_MESSAGE* out) {
    if (bytes == nullptr || out == nullptr || size != SLAVE_MESSAGE_SIZE) return false;
    std::memcpy(out, bytes, SLAVE_MESSAGE_SIZE);
    return true;
}

// --- queue names -------------------------------------------------------------------------------

// Tests run several masters at once: each puts its own prefix before every queue name, taken from
// this environment variable by the master, the slave scene and the display slave program alike.
constexpr const char* SLAVE_QUEUE_PREFIX_VARIABLE = "QUORVEX_QUEUE_PREFIX";
constexpr std::size_t SLAVE_QUEUE_PREFIX_MAX_LENGTH = 32;

// [A-Za-z0-9_]{0,32}: the prefix becomes part of a file name in /dev/shm.
inline bool slave_queue_prefix_is_valid(std::string_view prefix) {
    if (prefix.size() > SLAVE_QUEUE_PREFIX_MAX_LENGTH) return false;
    for (const char c : prefix) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// The prefix in force: empty when the variable is unset; nothing (the caller refuses to make or open
// any queue, and says so) when it is set to something the rule above does not allow.
inline std::optional<std::string> slave_queue_prefix_from_environment() {
    const char* value = std::getenv(SLAVE_QUEUE_PREFIX_VARIABLE);
    if (value == nullptr) return std::string();
    if (!slave_queue_prefix_is_valid(value)) return std::nullopt;
    return std::string(value);
}

// prefix + slave name + suffix.
inline std::string slave_queue_name(std::string_view prefix, std::string_view slave_name, std::string_view suffix) {
    std::string name;
    name.reserve(prefix.size() + slave_name.size() + suffix.size());
    name.append(prefix).append(slave_name).append(suffix);
    return name;
}
