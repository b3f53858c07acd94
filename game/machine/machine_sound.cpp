/*
 * Runs the machine's sound manager over the installed sound device. Each effect request is looked
 * up in a compile-time table of per-effect priority, flags and category. It is then given a
 * channel by priority or dropped, and sent to the device with its volume scaled by the category
 * and master settings. Channel bookkeeping lives in the shared sound_state, and sound_update
 * reconciles it with the device each frame by idling channels the device has finished. sound_init
 * opens the device, sound_setup allocates channels and sound_sources_init fixes the coil and
 * flipper pans. Music plays as a separate stream, and the hooks at the end turn rules, coil,
 * flipper and ball events into effects, pans and volumes.
 */
#include "game/machine/machine_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "game/machine/ball_physics.h"
#include "game/machine/machine_fatal.h"
#include "game/machine/machine_services.h"
#include "game/rules/rules_game_flow.h"

namespace {

// An inclusive range of effect numbers that share one value. For example, {16, 36, 500} covers 21
// effects.
struct EFFECT_RANGE {
    int32_t first;
    int32_t last;
    int32_t value;
};

// Higher numbers win: a request takes a channel only from a lower (or, with a flag, equal)
// priority.
constexpr int32_t DEFAULT_PRIORITY = 1000;

// Priority of every effect not listed is DEFAULT_PRIORITY.
constexpr EFFECT_RANGE priority_ranges[] = {
    {352, 352, 1},       {343, 343, 5},       {266, 266, 10},      {329, 329, 10},      {338, 338, 10},
    {242, 242, 50},      {253, 253, 50},      {259, 259, 50},      {280, 280, 50},      {284, 284, 50},
    {290, 290, 50},      {295, 295, 50},      {304, 304, 50},      {311, 311, 50},      {320, 320, 50},
    {322, 322, 50},      {325, 325, 50},      {591, 594, 50},      {262, 262, 100},     {264, 264, 100},
    {4, 4, 500},         {7, 7, 500},         {10, 10, 500},       {12, 12, 500},       {14, 14, 500},
    {16, 36, 500},       {38, 38, 500},       {46, 46, 500},       {49, 49, 500},       {51, 55, 500},
    {57, 59, 500},       {61, 64, 500},       {66, 70, 500},       {72, 76, 500},       {78, 87, 500},
    {251, 251, 500},     {534, 534, 500},     {595, 595, 500},     {605, 605, 500},     {607, 657, 500},
    {659, 701, 500},     {703, 709, 500},     {716, 716, 500},     {718, 732, 500},     {869, 871, 500},
    {875, 882, 500},     {885, 894, 500},     {0, 0, 501},         {596, 596, 501},     {606, 606, 501},
    {658, 658, 501},     {717, 717, 501},     {733, 734, 501},     {872, 874, 501},     {883, 884, 501},
    {711, 711, 502},     {168, 168, 800},     {231, 231, 900},     {48, 48, 910},       {119, 120, 2500},
    {265, 265, 2500},    {458, 458, 2500},    {538, 538, 2500},    {540, 544, 2500},    {546, 548, 2500},
    {550, 551, 2500},    {553, 557, 2500},    {560, 562, 2500},    {570, 570, 2500},    {579, 579, 2500},
    {702, 702, 2500},    {748, 748, 2500},    {751, 752, 2500},    {755, 757, 2500},    {761, 761, 2500},
    {766, 768, 2500},    {782, 782, 2500},    {789, 790, 2500},    {799, 799, 2500},    {801, 801, 2500},
    {824, 826, 2500},    {833, 833, 2500},    {844, 844, 2500},    {847, 847, 2500},    {851, 853, 2500},
    {864, 864, 2500},    {866, 867, 2500},    {474, 474, 4400},    {475, 475, 4410},    {476, 476, 4420},
    {477, 477, 4430},    {478, 478, 4440},    {479, 479, 4450},    {209, 209, 4500},    {308, 308, 4600},
    {60, 60, 4610},      {444, 444, 4700},    {443, 443, 4710},    {127, 127, 4800},    {125, 125, 4810},
    {126, 126, 4820},    {180, 180, 4830},    {181, 181, 4840},    {182, 182, 4850},    {713, 714, 4900},
    {224, 224, 5000},    {227, 227, 5000},    {41, 41, 5010},      {301, 301, 5010},    {42, 42, 5020},
    {302, 302, 5020},    {489, 489, 5030},    {43, 43, 5040},      {494, 494, 5050},    {495, 495, 5060},
    {492, 492, 5070},    {44, 44, 5080},      {289, 289, 10000},   {348, 348, 10000},   {897, 959, 10000},
};

// Effects put in the mechanical category. The value field is not read for these entries.
constexpr EFFECT_RANGE mechanical_ranges[] = {
    {242, 242, 0}, {253, 253, 0}, {259, 259, 0}, {262, 262, 0}, {264, 264, 0}, {266, 266, 0}, {280, 280, 0},
    {284, 284, 0}, {290, 290, 0}, {295, 295, 0}, {304, 304, 0}, {311, 311, 0}, {320, 320, 0}, {322, 322, 0},
    {325, 325, 0}, {329, 329, 0}, {338, 338, 0}, {343, 343, 0}, {348, 348, 0}, {352, 352, 0}, {591, 594, 0},
    {597, 600, 0}, {895, 895, 0},
};

// Effects from this number up to SOUND_EFFECT_COUNT become music. They restart their own channel
// or replace an equal priority instead of sharing channels.
constexpr int32_t MUSIC_EFFECTS_FIRST = 897;

// Wrapping the array in a struct lets a constexpr function build and return it whole.
struct EFFECT_TABLE {
    SOUND_EFFECT_INFO rows[SOUND_EFFECT_COUNT];
};

// The order matters: defaults first, then priorities, then mechanical categories, and the music
// range last, overwriting flags and category. Because effect_table is constant-evaluated, a range
// reaching past SOUND_EFFECT_COUNT fails to compile instead of writing out of bounds.
constexpr EFFECT_TABLE build_effect_table() {
    EFFECT_TABLE table{};
    // The default row has DEFAULT_PRIORITY, may play on several channels at once, and is category
    // 0.
    for (SOUND_EFFECT_INFO& row : table.rows) row = {DEFAULT_PRIORITY, SOUND_FLAG_SEVERAL_CHANNELS, 0};
    for (const EFFECT_RANGE& range : priority_ranges)
        for (int32_t e = range.first; e <= range.last; ++e) table.rows[e].priority = range.value;
    for (const EFFECT_RANGE& range : mechanical_ranges)
        for (int32_t e = range.first; e <= range.last; ++e) table.rows[e].category = SOUND_CATEGORY_MECHANICAL;
    for (int32_t e = MUSIC_EFFECTS_FIRST; e < SOUND_EFFECT_COUNT; ++e) {
        table.rows[e].flags = SOUND_FLAG_RESTART | SOUND_FLAG_REPLACE_EQUAL;
        table.rows[e].category = SOUND_CATEGORY_MUSIC;
    }
    return table;
}

// Built at compile time, so lookups do not depend on any initialisation order.
constexpr EFFECT_TABLE effect_table = build_effect_table();

// Playfield x (16.16 px) of the fixed sources; 0 where a source has no place of its own.
constexpr int32_t NO_SOURCE_X = -1;
// Turned into pans once by sound_sources_init.
constexpr int32_t flipper_source_x[FLIPPER_COUNT] = {7100000, 12900000, 18200000};
constexpr int32_t coil_source_x[COIL_COUNT] = {
    19100000,     // PLUNGER
    17500000,     // TROUGH EJECT
    NO_SOURCE_X,  // KNOCKER
    5400000,      // LEFT SLINGSHOT
    14500000,     // RIGHT SLINGSHOT
    14000000,     // LEFT JET BUMPER
    17600000,     // RIGHT JET BUMPER
    15000000,     // BOTTOM JET BUMPER
    6800000,      // LEFT DROPS UP
    13600000,     // RIGHT DROPS UP
    700000,       // LOCK RELEASE 1
    700000,       // LOCK RELEASE 2
    700000,       // LOCK RELEASE 3
    NO_SOURCE_X,  // LOCK RELEASE ALPHA
    NO_SOURCE_X,  // LOCK RELEASE BETA
    NO_SOURCE_X,  // LOCK RELEASE GAMMA
    NO_SOURCE_X,  // LOCK RELEASE DELTA
    10000000,     // MIDDLE EJECT
    17500000,     // TOP EJECT STRONG
    17500000,     // TOP EJECT WEAK
    10600000,     // MIDDLE RAMP DOWN
    19300000,     // HIGH DIVERTER
    17500000,     // LOW DIVERTER
    10000000,     // MIDDLE SCOOP RETRACT
    16500000,     // MAGNO SAVE
    NO_SOURCE_X,  // MAGNO LOCK
};

constexpr int32_t PLAYFIELD_CENTRE_X = 0x990000;  // 153 px
// Every sound_speech call plays at this fixed volume.
constexpr int32_t SPEECH_VOLUME = 64;
// Added to speech_timer on each sound_speech_busy call while speech plays.
constexpr int32_t SPEECH_TIMER_STEP = 2;
// Positional sounds whose halved volume is below this are not played.
constexpr int32_t POSITIONAL_MIN_VOLUME = 16;
// Flipper events with strength below this make no sound.
constexpr int32_t FLIPPER_MIN_STRENGTH = 42;
// Flipper sounds whose halved volume is below this are not played.
constexpr int32_t FLIPPER_MIN_VOLUME = 43;

// Coil effects.
constexpr int32_t EFFECT_FLIPPER_RETURN = 343;
constexpr int32_t EFFECT_PLUNGER = 290;
constexpr int32_t EFFECT_KICKOUT_STRONG = 311;
constexpr int32_t EFFECT_REPLAY_KNOCK = 348;
constexpr int32_t EFFECT_LEFT_SLING = 594;
constexpr int32_t EFFECT_RIGHT_SLING = 304;
constexpr int32_t EFFECT_JET_FIRST = 591;
constexpr int32_t EFFECT_DROPS_UP = 259;
constexpr int32_t EFFECT_KICKOUT_WEAK = 284;
constexpr int32_t EFFECT_OTHER_COIL = 280;
constexpr int32_t KNOCKER_VOLUME = 254;
// Up-stroke effect per flipper index. Every return stroke uses EFFECT_FLIPPER_RETURN.
constexpr int32_t flipper_up_effects[FLIPPER_COUNT] = {264, 262, 264};

// Ball effects by event type.
constexpr int32_t ball_event_effects[] = {-1,  329, 329, 338, 338, 325, 895, 329, 338,
                                          338, 329, 322, 329, 253, 329, 266, 295, 242};
// Events at or past this count are ignored, and event 0, whose entry is -1, plays nothing.
constexpr int32_t BALL_EVENT_COUNT = static_cast<int32_t>(std::size(ball_event_effects));
// Glass hits play at BALL_GLASS_VOLUME, whatever the strength.
constexpr int32_t BALL_EVENT_GLASS = 6;
constexpr int32_t BALL_GLASS_VOLUME = 381;
// This event also derives a playback rate from its parameter.
constexpr int32_t BALL_EVENT_RUBBER_RATE = 9;
// Click events are skipped while the effect plays anywhere, and use a squared volume curve.
constexpr int32_t BALL_EVENT_CLICK = 15;
// Events from this number on play at LOUD_VOLUME, whatever the strength.
constexpr int32_t BALL_EVENT_LOUD_FIRST = 16;
constexpr int32_t LOUD_VOLUME = 255;

// Left and right halves of the two stereo pairs the attract clips play.
constexpr int32_t ATTRACT_CLIP_A_LEFT = 885;
constexpr int32_t ATTRACT_CLIP_A_RIGHT = 886;
constexpr int32_t ATTRACT_CLIP_B_LEFT = 890;
constexpr int32_t ATTRACT_CLIP_B_RIGHT = 891;

// The configuration the machine opens its device with: kind, effect channels, rate, updates.
constexpr int32_t DEVICE_CONFIG_KIND = 12;
// Returned by sound_device_init for a kind it does not handle.
constexpr int32_t DEVICE_CONFIG_UNKNOWN_KIND = 4;
// Sent to the device in place of the caller's second config entry.
constexpr int32_t DEVICE_CONFIG_CHANNELS = 2;

// Guards every index into effect_table.
bool effect_valid(int32_t effect) { return effect >= 0 && effect < SOUND_EFFECT_COUNT; }

int32_t clamp_volume(int32_t volume) { return std::clamp(volume, 0, 127); }

// Needs an opened, working device and sound not disabled. Most calls below do nothing otherwise.
bool manager_on() { return sound_state.device_present && !sound_state.disabled; }

// Scales the request volume by the category volume and then by master, dividing after each step.
// For example, 100 with category 127 and master 64 gives 100*127/127 = 100, then 100*64/127 = 50.
int32_t effective_volume(int32_t volume, int32_t effect) {
    const int32_t category = sound_effect_category(effect);
    return volume * sound_state.category_volumes[category] / 127 * sound_state.master_volume / 127;
}

// For example, master 127 and music 64 give 64.
int32_t music_stream_volume() { return sound_state.master_volume * sound_state.music_volume / 127; }

void channel_make_idle(SOUND_CHANNEL_STATE& channel) { channel = SOUND_CHANNEL_STATE{}; }

// SOUND_EFFECT_ANY and SOUND_GROUP_ANY act as wildcards, and an inactive channel never matches.
bool channel_matches(const SOUND_CHANNEL_STATE& channel, int32_t effect, int32_t group) {
    return channel.active && (effect == SOUND_EFFECT_ANY || channel.effect == effect) &&
           (group == SOUND_GROUP_ANY || channel.group == group);
}

struct PLAY_REQUEST {
    int32_t effect;
    int32_t partner;  // the right half of a pair, -1 for a single effect
    int32_t pan;
    int32_t volume;
    int32_t group;
    bool use_rate;
    int32_t rate;
    bool loop;
};

// The channel a request may take, or -1.
int32_t choose_channel(int32_t effect, int32_t group) {
    // One pass finds the lowest-priority channel (active or not), the last active channel playing
    // this effect, and the last active channel in this group.
    const SOUND_EFFECT_INFO& info = effect_table.rows[effect];
    int32_t lowest = -1;
    int32_t playing_effect = -1;
    int32_t in_group = -1;
    for (int32_t c = 0; c < sound_state.channel_count; ++c) {
        const SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        // Priorities are compared unsigned, so a negative priority ranks above every other. With a
        // strict compare, ties keep the first channel found.
        if (lowest < 0 || static_cast<uint32_t>(channel.priority) <
                              static_cast<uint32_t>(sound_state.channels[lowest].priority))
            lowest = c;
        if (!channel.active) continue;
        if (channel.effect == effect) playing_effect = c;
        if (channel.group == group) in_group = c;
    }
    // A named group holds one sound. The new effect takes the group's channel only if its priority
    // is at least the current one, so 1000 replaces 1000 but 500 under 1000 is dropped.
    if (group != SOUND_GROUP_ANY && in_group >= 0)
        return info.priority >= sound_state.channels[in_group].priority ? in_group : -1;
    // An effect without the several-channels flag never plays twice. With RESTART it reuses its
    // own channel, otherwise the request is dropped.
    if (playing_effect >= 0 && !(info.flags & SOUND_FLAG_SEVERAL_CHANNELS))
        return (info.flags & SOUND_FLAG_RESTART) ? playing_effect : -1;
    if (lowest < 0) return -1;
    const int32_t lowest_priority = sound_state.channels[lowest].priority;
    // Otherwise the lowest-priority channel is taken only when the new priority is strictly
    // higher, or equal with REPLACE_EQUAL. For example, 500 against a lowest of 1000 is refused.
    if (info.priority > lowest_priority || (info.priority == lowest_priority && (info.flags & SOUND_FLAG_REPLACE_EQUAL)))
        return lowest;
    return -1;
}

void request_channel(const PLAY_REQUEST& request) {
    // Requests are dropped when the manager is off, no channels are allocated or the effect is out
    // of range.
    if (!manager_on() || sound_state.channel_count <= 0 || !effect_valid(request.effect)) return;
    const SOUND_EFFECT_INFO& info = effect_table.rows[request.effect];
    if ((info.flags & SOUND_FLAG_DISABLED) || !sound_state.effects_enabled) return;
    const int32_t c = choose_channel(request.effect, request.group);
    if (c < 0) return;

    // The channel stores the caller's pan and volume before the swap and abs below.
    // reapply_channel_volumes and sound_restore_saved work from these request values.
    SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
    channel.pan = request.pan;
    channel.volume = request.volume;
    channel.group = request.group;
    channel.rate_in_use = request.use_rate;
    channel.rate = request.use_rate ? request.rate : SOUND_RATE_NORMAL;
    channel.loop = request.loop;
    // What the device gets can differ from what is stored: the pan is mirrored when stereo is
    // swapped, and in mono a negative volume becomes positive.
    const int32_t pan = sound_state.swap_stereo ? -request.pan : request.pan;
    const int32_t volume = sound_state.stereo_output ? request.volume : std::abs(request.volume);
    const int32_t device_volume = effective_volume(volume, request.effect);
    MACHINE_SOUND_DEVICE& device = machine_sound_device();
    // A pair goes to play_effect with no pan. A single effect is panned, scaled by pan_scale, so
    // pan 100 with scale 0.5 sends 50.
    if (request.partner >= 0) {
        device.play_effect(c, request.effect, request.partner, request.loop, device_volume, request.use_rate,
                           channel.rate);
    } else {
        device.play_effect_panned(c, request.effect, request.loop,
                                  static_cast<int32_t>(static_cast<float>(pan) * sound_state.pan_scale),
                                  device_volume, request.use_rate, channel.rate);
    }
    channel.priority = info.priority;
    channel.effect = request.effect;
    // The channel is marked active only after the device call. sound_update idles it again once
    // the device stops reporting it playing.
    channel.active = 1;
}

// After a category or master change, pushes recomputed volumes for the active channels. The stored
// request volumes stay unchanged.
void reapply_channel_volumes() {
    if (!manager_on()) return;
    for (int32_t c = 0; c < sound_state.channel_count; ++c) {
        const SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        if (channel.active) machine_sound_device().set_channel_volume(c, effective_volume(channel.volume, channel.effect));
    }
}

// While tilted or during end-of-ball silence, the rules' sounds and speech are suppressed.
bool silenced() { return tilted != 0 || end_of_ball_silence != 0; }

// sqrt(min(|strength|, 255) x 65536 / 255) x 255 / 256: 255 at full strength.
int32_t positional_volume(int32_t strength) {
    // llabs counts negative strengths by their size. Strength 255 gives 65536, sqrt 256, then 255.
    // Strength 64 gives 16448, sqrt 128, then 127.
    const int64_t s = std::min<int64_t>(std::llabs(static_cast<int64_t>(strength)), 255);
    const float scaled = static_cast<float>(s * 65536 / 255);
    return static_cast<int32_t>(std::sqrt(scaled)) * 255 / 256;
}

// Rounds up, so 255 becomes 128 and 1 stays 1.
int32_t halved(int32_t volume) { return (volume + 1) / 2; }

// Drops a sound that is too quiet, or not louder than the same effect already playing in its
// group, so weak repeats do not cut off a louder hit.
void play_positional(int32_t effect, int32_t pan, int32_t volume, int32_t group) {
    if (halved(volume) < POSITIONAL_MIN_VOLUME) return;
    if (sound_channel_volume(effect, group) >= halved(volume)) return;
    sound_play(effect, pan, halved(volume), group);
}

// Sources marked NO_SOURCE_X play centred.
int32_t fixed_source_pan(int32_t x) { return x == NO_SOURCE_X ? 0 : sound_pan_of_x(x); }

// Out-of-range tracks are logged and ignored. With master or music at zero nothing plays, but the
// track is still recorded, and music_current clears it because no stream plays.
void music_stream_start(int32_t track, bool loop) {
    if (track < 0 || track >= MUSIC_TRACK_COUNT) {
        machine_log("music: track %d out of range", track);
        return;
    }
    if (!sound_state.device_present) return;
    if (sound_state.master_volume != 0 && sound_state.music_volume != 0) {
        char path[96];
        std::snprintf(path, sizeof path, "sound/music/%s.wav", music_track_names[track]);
        machine_sound_device().play_stream(path, music_stream_volume(), loop);
    }
    sound_state.music_track = track;
}

}  // namespace

// Read-only view of the compile-time table for other code.
const SOUND_EFFECT_INFO (&sound_effect_info)[SOUND_EFFECT_COUNT] = effect_table.rows;

// Indexed by track number. sound_device_init loads tracks from 1 up, and music_track 0 stands for
// no music.
const char* const music_track_names[MUSIC_TRACK_COUNT] = {
    "",
    "vorlaskin",
    "save_universe",
    "wizard_intro",
    "wizard",
    "challenge",
    "timemachine_ready",
    "timetravel",
    "timemachine",
    "timewarp",
    "volcano",
    "main_prehistoric",
    "dinosaur",
    "pyramid",
    "main_rome",
    "chariot",
    "bonus_count",
    "rushmore",
    "main_present",
    "chunnel",
    "robot",
    "main_future",
    "powerplant",
    "quickshot",
    "global_domination",
    "ramp_rampage",
    "video_mode",
    "fragment_lock",
    "victory",
    "game_over",
    "intro",
    "backbox",
    "last",
};

// Maps a 16.16 playfield x to a pan centred on PLAYFIELD_CENTRE_X, so x 0 gives -128. For example,
// 19100000 gives (19100000-10027008)/153*128/65536 = 115.
int32_t sound_pan_of_x(int32_t x) {
    return static_cast<int32_t>((static_cast<int64_t>(x) - PLAYFIELD_CENTRE_X) / 153 * 128 / 0x10000);
}

// Out-of-range effects fall back to category 0, so callers can index category_volumes without
// their own check.
int32_t sound_effect_category(int32_t effect) {
    return effect_valid(effect) ? effect_table.rows[effect].category : 0;
}

// --- start-up and scenes ---------------------------------------------------------------------

void sound_init() {
    MACHINE_SETTINGS& settings = machine_settings();
    // When sound is disabled in settings, the device is never opened here, so later sound calls
    // find the manager off.
    if (settings.is_sound_disabled()) {
        std::fputs("Sound disabled\n", stdout);
        return;
    }
    // sound_device_init checks only the first entry, replaces the second and forwards the third
    // and fourth.
    const int32_t config[4] = {DEVICE_CONFIG_KIND, 4, 22050, 8};
    const int32_t result = sound_device_init(config);
    // Only a result other than 1 is fatal. A missing device returns 1 with sound disabled, so only
    // an unknown kind gets here.
    if (result != 1) error_fatal_numbered(FATAL_ROW_SOUND_INIT, "Sound init failed. Code: ", result);
    // Setting volumes are clamped to 0..127 before they are applied.
    sound_set_master_volume(clamp_volume(settings.get_sound_master_volume()));
    music_set_volume(clamp_volume(settings.get_sound_music_volume()));
    sound_set_category_volume(SOUND_CATEGORY_MECHANICAL, clamp_volume(settings.get_sound_mechanical_volume()));
    sound_set_category_volume(SOUND_CATEGORY_SPEECH_AND_FX, clamp_volume(settings.get_sound_speech_and_fx_volume()));
}

int32_t sound_device_init(const int32_t config[4]) {
    // Kind 0 succeeds without opening anything.
    if (config[0] == 0) return 1;
    if (config[0] != DEVICE_CONFIG_KIND) return DEVICE_CONFIG_UNKNOWN_KIND;
    const int32_t device_config[4] = {config[0], DEVICE_CONFIG_CHANNELS, config[2], config[3]};
    MACHINE_SOUND_DEVICE& device = machine_sound_device();
    sound_state.device_opened = 1;
    // A device failure is not fatal: sound is disabled and 1 is returned. device_opened is set but
    // device_present is not.
    if (device.init(device_config) != 1) {
        machine_log("sound: no sound device; the machine plays silently");
        sound_state.disabled = 1;
        return 1;
    }
    for (int32_t track = 1; track < MUSIC_TRACK_COUNT; ++track) {
        char path[96];
        std::snprintf(path, sizeof path, "sound/music/%s.wav", music_track_names[track]);
        device.load_sample(path);
    }
    // Full volumes and idle channels are set only after a successful init. channel_count is left
    // for sound_allocate_channels.
    sound_state.device_present = 1;
    sound_state.effects_enabled = 1;
    sound_state.master_volume = 127;
    sound_state.music_volume = 127;
    for (int32_t& volume : sound_state.category_volumes) volume = 127;
    for (SOUND_CHANNEL_STATE& channel : sound_state.channels) channel_make_idle(channel);
    // Scales every pan by this before it reaches the device.
    sound_state.pan_scale = 0.5f;
    return 1;
}

bool sound_setup(int32_t kind) {
    // Only kinds 1, 3 and 4 are accepted. Kind 1 passes 60 as the format's third value, the others
    // 50.
    if (kind != 1 && kind != 3 && kind != 4) return false;
    if (!manager_on()) return true;
    MACHINE_SETTINGS& settings = machine_settings();
    const int32_t stereo = settings.sound_format_stereo();
    sound_state.stereo_output = stereo != 0;
    // The higher of the two setting rates is used.
    machine_sound_device().set_format(std::max(settings.sound_format_rate_a(), settings.sound_format_rate_b()),
                                      stereo != 0, kind == 1 ? 60 : 50);
    sound_allocate_channels(settings.sound_format_channel_count());
    // Stereo setting 2 also mirrors every pan.
    sound_state.swap_stereo = stereo == 2;
    return true;
}

void sound_allocate_channels(int32_t count) {
    if (!manager_on()) return;
    count = std::clamp(count, 1, SOUND_CHANNEL_LIMIT);
    MACHINE_SOUND_DEVICE& device = machine_sound_device();
    // Every channel and the music stream stop first, because the channel bookkeeping is wiped
    // next.
    for (int32_t c = 0; c < sound_state.channel_count; ++c) device.stop_channel(c);
    for (SOUND_CHANNEL_STATE& channel : sound_state.channels) channel_make_idle(channel);
    device.stop_stream();
    device.allocate_channels(count);
    // The count the device reports is used instead of the request, clamped again to the array
    // size.
    sound_state.channel_count = std::clamp(device.get_channel_count(), 0, SOUND_CHANNEL_LIMIT);
}

void sound_sources_init() {
    // Coil and flipper events read the pans stored here.
    for (int32_t f = 0; f < FLIPPER_COUNT; ++f) sound_state.flipper_pans[f] = fixed_source_pan(flipper_source_x[f]);
    for (int32_t c = 0; c < COIL_COUNT; ++c) sound_state.coil_pans[c] = fixed_source_pan(coil_source_x[c]);
}

void sound_scene_exit() { sound_stop_all(); }

void sound_device_close() {
    // Does nothing unless a device was opened. For an opened but failed device it still clears the
    // bookkeeping.
    if (!sound_state.device_opened) return;
    if (sound_state.device_present) {
        MACHINE_SOUND_DEVICE& device = machine_sound_device();
        for (int32_t c = 0; c < sound_state.channel_count; ++c) device.stop_channel(c);
        device.stop_stream();
    }
    for (SOUND_CHANNEL_STATE& channel : sound_state.channels) channel_make_idle(channel);
    sound_state.channel_count = 0;
    sound_state.device_present = 0;
    sound_state.effects_enabled = 0;
    sound_state.device_opened = 0;
}

void sound_update() {
    MACHINE_SOUND_DEVICE& device = machine_sound_device();
    // The device is advanced every frame, even while the manager is off.
    device.update();
    if (!manager_on()) return;
    for (int32_t c = 0; c < sound_state.channel_count; ++c) {
        SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        // A channel the device has finished is idled. This frees it for choose_channel and stops
        // sound_is_playing from matching it.
        if (channel.active && !device.is_channel_playing(c)) channel_make_idle(channel);
    }
}

void text_set_language(int32_t index) {
    // Only records the index and that a language was set.
    sound_state.language_index = index;
    sound_state.language_set = 1;
}

// --- requests and control --------------------------------------------------------------------

void sound_play(int32_t effect, int32_t pan, int32_t volume, int32_t group) {
    // Every request is traced before any filtering, so traces also show sounds that never play.
    machine_trace(MACHINE_TRACE_SOUND_PLAY, effect, pan, volume, group);
    request_channel({effect, -1, pan, volume, group, false, SOUND_RATE_NORMAL, false});
}

void sound_play_looped(int32_t effect, int32_t pan, int32_t volume, int32_t group) {
    machine_trace(MACHINE_TRACE_SOUND_PLAY, effect, pan, volume, group);
    request_channel({effect, -1, pan, volume, group, false, SOUND_RATE_NORMAL, true});
}

void sound_play_rate(int32_t effect, int32_t pan, int32_t volume, int32_t group, int32_t rate) {
    machine_trace(MACHINE_TRACE_SOUND_PLAY, effect, pan, volume, group);
    request_channel({effect, -1, pan, volume, group, true, rate, false});
}

void sound_play_rate_looped(int32_t effect, int32_t pan, int32_t volume, int32_t group, int32_t rate) {
    machine_trace(MACHINE_TRACE_SOUND_PLAY, effect, pan, volume, group);
    request_channel({effect, -1, pan, volume, group, true, rate, true});
}

void sound_play_pair(int32_t left_effect, int32_t right_effect, int32_t volume, int32_t group) {
    // A pair is traced by its left effect only, and an invalid right effect drops the request
    // after tracing.
    machine_trace(MACHINE_TRACE_SOUND_PLAY, left_effect, 0, volume, group);
    if (!effect_valid(right_effect)) return;
    request_channel({left_effect, right_effect, 0, volume, group, false, SOUND_RATE_NORMAL, false});
}

void sound_stop(int32_t effect, int32_t group) {
    // Stops and idles every matching channel, so SOUND_EFFECT_ANY with a group clears that whole
    // group.
    machine_trace(MACHINE_TRACE_SOUND_STOP, effect, group);
    if (!manager_on()) return;
    for (int32_t c = 0; c < sound_state.channel_count; ++c) {
        SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        if (!channel_matches(channel, effect, group)) continue;
        machine_sound_device().stop_channel(c);
        channel_make_idle(channel);
    }
}

void sound_stop_all() { sound_stop(SOUND_EFFECT_ANY, SOUND_GROUP_ANY); }

bool sound_is_playing(int32_t effect, int32_t group) {
    if (!manager_on()) return false;
    for (int32_t c = 0; c < sound_state.channel_count; ++c)
        if (channel_matches(sound_state.channels[c], effect, group)) return true;
    return false;
}

// Returns the stored request volume of the first matching channel, or 0 if none matches.
int32_t sound_channel_volume(int32_t effect, int32_t group) {
    if (!manager_on()) return 0;
    for (int32_t c = 0; c < sound_state.channel_count; ++c)
        if (channel_matches(sound_state.channels[c], effect, group)) return sound_state.channels[c].volume;
    return 0;
}

void sound_set_rate(int32_t effect, int32_t group, int32_t rate) {
    if (!manager_on()) return;
    for (int32_t c = 0; c < sound_state.channel_count; ++c) {
        SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        if (!channel_matches(channel, effect, group)) continue;
        channel.rate = rate;
        // rate_in_use is set so that sound_save_channels and sound_restore_saved keep this rate.
        channel.rate_in_use = 1;
        machine_sound_device().set_channel_rate(c, rate);
    }
}

void sound_set_pan(int32_t effect, int32_t group, int32_t pan) {
    if (!manager_on()) return;
    for (int32_t c = 0; c < sound_state.channel_count; ++c) {
        SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        if (!channel_matches(channel, effect, group)) continue;
        channel.pan = pan;
        const int32_t device_pan = sound_state.swap_stereo ? -pan : pan;
        machine_sound_device().set_channel_pan(c, static_cast<int32_t>(static_cast<float>(device_pan) * sound_state.pan_scale));
    }
}

void sound_set_category_volume(int32_t category, int32_t volume) {
    // Out-of-range categories are logged and ignored.
    if (category < 0 || category >= SOUND_CATEGORY_COUNT) {
        machine_log("sound: category %d out of range", category);
        return;
    }
    sound_state.category_volumes[category] = clamp_volume(volume);
    reapply_channel_volumes();
}

void sound_set_master_volume(int32_t volume) {
    sound_state.master_volume = clamp_volume(volume);
    reapply_channel_volumes();
    // The stream volume depends on master too, so it is updated here.
    if (manager_on()) machine_sound_device().set_stream_volume(music_stream_volume());
}

void sound_pause_all() {
    if (!manager_on()) return;
    MACHINE_SOUND_DEVICE& device = machine_sound_device();
    for (int32_t c = 0; c < sound_state.channel_count; ++c) device.pause_channel(c);
    device.pause_stream();
}

void sound_resume_all() {
    if (!manager_on()) return;
    MACHINE_SOUND_DEVICE& device = machine_sound_device();
    for (int32_t c = 0; c < sound_state.channel_count; ++c) device.resume_channel(c);
    device.resume_stream();
}

void sound_save_channels() {
    for (int32_t c = 0; c < SOUND_CHANNEL_LIMIT; ++c) {
        const SOUND_CHANNEL_STATE& channel = sound_state.channels[c];
        // Active channels are copied, and idle or unallocated slots are saved as default entries.
        sound_state.saved_channels[c] = c < sound_state.channel_count && channel.active ? channel : SOUND_CHANNEL_STATE{};
    }
}

void sound_restore_saved() {
    for (const SOUND_CHANNEL_STATE& saved : sound_state.saved_channels) {
        // Only looping sounds are restarted. They go through normal channel selection, so they may
        // land on another channel or be refused.
        if (!saved.active || !saved.loop) continue;
        request_channel({saved.effect, -1, saved.pan, saved.volume, saved.group, saved.rate_in_use != 0, saved.rate, true});
    }
}

// --- music -----------------------------------------------------------------------------------

void music_set_mode(int32_t mode) {
    sound_state.music_mode = mode;
    // Clears the current track without stopping the stream.
    sound_state.music_track = 0;
}

void music_set_volume(int32_t volume) {
    sound_state.music_volume = clamp_volume(volume);
    if (manager_on()) machine_sound_device().set_stream_volume(music_stream_volume());
}

void music_play(int32_t track) {
    machine_trace(MACHINE_TRACE_MUSIC_PLAY, track);
    music_stream_start(track, false);
}

void music_stream_play(int32_t track, bool loop) { music_stream_start(track, loop); }

// Music needs no preparation here, so both calls report ready at once.
bool music_prepare(int32_t) { return true; }
bool music_is_ready(int32_t) { return true; }

void music_stop() {
    machine_trace(MACHINE_TRACE_MUSIC_STOP);
    if (sound_state.device_present) machine_sound_device().stop_stream();
    sound_state.music_track = 0;
}

int32_t music_current() {
    // Reading the current track also clears it once the stream has ended.
    if (!sound_stream_is_playing()) sound_state.music_track = 0;
    return sound_state.music_track;
}

bool sound_stream_is_playing() { return sound_state.device_present && machine_sound_device().is_stream_playing(); }

void music_shutdown() {
    if (sound_state.device_present) machine_sound_device().stop_stream();
    sound_state.music_track = 0;
    sound_state.music_mode = MUSIC_MODE_NONE;
}

// --- the rules' calls ------------------------------------------------------------------------

void sound_play_group667(int32_t effect, int32_t volume) {
    // The rules' sounds use three fixed groups, so each group plays one effect at a time and a new
    // one needs at least the current priority to replace it.
    if (!silenced()) sound_play(effect, 0, volume, SOUND_GROUP_RULES_A);
}
void sound_play_group668(int32_t effect, int32_t volume) {
    if (!silenced()) sound_play(effect, 0, volume, SOUND_GROUP_RULES_B);
}
void sound_play_group669(int32_t effect, int32_t volume) {
    if (!silenced()) sound_play(effect, 0, volume, SOUND_GROUP_RULES_C);
}
void sound_play_group667_panned(int32_t effect, int32_t volume, int32_t pan) {
    if (!silenced()) sound_play(effect, pan, volume, SOUND_GROUP_RULES_A);
}
void sound_play_group668_panned(int32_t effect, int32_t volume, int32_t pan) {
    if (!silenced()) sound_play(effect, pan, volume, SOUND_GROUP_RULES_B);
}
void sound_play_group669_panned(int32_t effect, int32_t volume, int32_t pan) {
    if (!silenced()) sound_play(effect, pan, volume, SOUND_GROUP_RULES_C);
}
void sound_play_group667_looped(int32_t effect, int32_t volume) {
    if (!silenced()) sound_play_looped(effect, 0, volume, SOUND_GROUP_RULES_A);
}

void sound_speech(int32_t effect) {
    if (silenced()) return;
    sound_play(effect, 0, SPEECH_VOLUME, SOUND_GROUP_SPEECH);
    // Starting speech restarts the busy timer.
    sound_state.speech_timer = 0;
}

void sound_stop_group667() {
    if (!silenced()) sound_stop(SOUND_EFFECT_ANY, SOUND_GROUP_RULES_A);
}

void sound_stop_machine_groups() {
    // Setting the timer to its limit makes sound_speech_busy report free. Every group numbered
    // from speech through mechanical loops is then stopped.
    sound_state.speech_timer = SOUND_SPEECH_TIMER_LIMIT;
    for (int32_t group = SOUND_GROUP_SPEECH; group <= SOUND_GROUP_MECHANICAL_LOOPS; ++group)
        sound_stop(SOUND_EFFECT_ANY, group);
}

bool sound_speech_busy() {
    // Each call while speech plays advances the timer by SPEECH_TIMER_STEP. So after sound_speech,
    // speech counts as busy for only about SOUND_SPEECH_TIMER_LIMIT / 2 calls, even if it keeps
    // playing.
    if (!sound_is_playing(SOUND_EFFECT_ANY, SOUND_GROUP_SPEECH)) return false;
    sound_state.speech_timer += SPEECH_TIMER_STEP;
    return sound_state.speech_timer < SOUND_SPEECH_TIMER_LIMIT;
}

void sound_attract_clip_a(int32_t volume) {
    // Attract clips stop everything first, then play their pair without a group.
    sound_stop_all();
    sound_play_pair(ATTRACT_CLIP_A_LEFT, ATTRACT_CLIP_A_RIGHT, volume, SOUND_GROUP_ANY);
}

void sound_attract_clip_b(int32_t volume) {
    sound_stop_all();
    sound_play_pair(ATTRACT_CLIP_B_LEFT, ATTRACT_CLIP_B_RIGHT, volume, SOUND_GROUP_ANY);
}

// --- positional events -----------------------------------------------------------------------

void sound_coil_event(int32_t coil, int32_t event, int32_t strength) {
    // Only events 1, 2 and 3 are handled. Event 3 always plays the flipper-return effect, and
    // event 2 on COIL_MAGNO_LOCK is ignored.
    if (!coil_id_valid(coil) || !manager_on()) return;
    const int32_t volume = positional_volume(strength);
    if (volume < POSITIONAL_MIN_VOLUME) return;
    if (event != 1 && event != 2 && event != 3) return;
    if (event == 2 && coil == COIL_MAGNO_LOCK) return;
    int32_t effect = EFFECT_OTHER_COIL;
    if (event == 3) {
        effect = EFFECT_FLIPPER_RETURN;
    } else {
        switch (coil) {
        case COIL_PLUNGER: effect = EFFECT_PLUNGER; break;
        case COIL_TROUGH_EJECT:
        case COIL_TOP_EJECT_STRONG: effect = EFFECT_KICKOUT_STRONG; break;
        case COIL_KNOCKER:
            // The knocker ignores strength and pan and skips the halving in play_positional.
            sound_play(EFFECT_REPLAY_KNOCK, 0, KNOCKER_VOLUME, SOUND_GROUP_COIL);
            return;
        case COIL_LEFT_SLINGSHOT: effect = EFFECT_LEFT_SLING; break;
        case COIL_RIGHT_SLINGSHOT: effect = EFFECT_RIGHT_SLING; break;
        case COIL_LEFT_JET_BUMPER:
        case COIL_RIGHT_JET_BUMPER:
        // The three jet bumper coils map to consecutive effects from EFFECT_JET_FIRST, by their
        // offset from COIL_LEFT_JET_BUMPER.
        case COIL_BOTTOM_JET_BUMPER: effect = EFFECT_JET_FIRST + (coil - COIL_LEFT_JET_BUMPER); break;
        case COIL_LEFT_DROPS_UP:
        case COIL_RIGHT_DROPS_UP: effect = EFFECT_DROPS_UP; break;
        case COIL_MIDDLE_EJECT:
        case COIL_TOP_EJECT_WEAK: effect = EFFECT_KICKOUT_WEAK; break;
        // Any other coil plays EFFECT_OTHER_COIL.
        default: break;
        }
    }
    // Each coil has its own group, so one coil holds at most one channel.
    play_positional(effect, sound_state.coil_pans[coil], volume, SOUND_GROUP_COIL + coil);
}

void sound_flipper_event(int32_t flipper, int32_t event, int32_t strength) {
    if (flipper < 0 || flipper >= FLIPPER_COUNT || !manager_on()) return;
    if (event != 1 && event != 2) return;
    if (strength < FLIPPER_MIN_STRENGTH) return;
    const int32_t effect = event == 1 ? flipper_up_effects[flipper] : EFFECT_FLIPPER_RETURN;
    // Strength 255 halves to 128, and strength 42 gives 102, halved to 51.
    const int32_t volume = halved(positional_volume(strength));
    if (volume < FLIPPER_MIN_VOLUME) return;
    const int32_t group = SOUND_GROUP_FLIPPER + flipper;
    // Unlike play_positional, a sound at equal volume still replays.
    if (sound_channel_volume(effect, group) > volume) return;
    sound_play(effect, sound_state.flipper_pans[flipper], volume, group);
}

void sound_ball_event(int32_t ball, int32_t event, int32_t strength, int32_t parameter) {
    machine_trace(MACHINE_TRACE_BALL_SOUND, ball, event, strength, parameter);
    if (ball < 0 || ball >= BALL_COUNT || event < 0 || event >= BALL_EVENT_COUNT || !manager_on()) return;
    const int32_t effect = ball_event_effects[event];
    if (effect < 0) return;
    // The pan follows the ball's current x.
    const int32_t pan = sound_pan_of_x(balls[ball].x);
    if (event == BALL_EVENT_GLASS) {
        sound_play(effect, pan, BALL_GLASS_VOLUME, SOUND_GROUP_BALL);
        return;
    }
    int32_t volume = event >= BALL_EVENT_LOUD_FIRST ? LOUD_VOLUME : positional_volume(strength);
    if (event == BALL_EVENT_CLICK) {
        if (sound_is_playing(effect, SOUND_GROUP_ANY)) return;
        // For example, volume 128 becomes 128*128/255 = 64.
        volume = volume * volume / 255;
    }
    const int32_t group = SOUND_GROUP_BALL + ball;
    if (halved(volume) < POSITIONAL_MIN_VOLUME || sound_channel_volume(effect, group) >= halved(volume)) return;
    if (event == BALL_EVENT_RUBBER_RATE) {
        const int64_t a = parameter;
        // If bit 16 is set, the low 17 bits are scaled by -32768, otherwise the low 24 bits by
        // 32768. The result is divided by 255, offset by 0x10000 and halved, so parameter 0 gives
        // rate 0x8000.
        const int64_t t = (a & 0x10000) ? (a & 0x1FFFF) * -32768 : (a & 0xFFFFFF) * 32768;
        const int32_t rate = static_cast<int32_t>((t / 255 + 0x10000) / 2);
        sound_play_rate(effect, pan, halved(volume), group, rate);
        return;
    }
    sound_play(effect, pan, halved(volume), group);
}
