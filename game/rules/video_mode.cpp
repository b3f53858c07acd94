#include "game/rules/video_mode.h"

#include "game/machine/machine_world.h"

VIDEO_MODE_STATE& video_mode_state = machine_world.rules.video_mode.video_mode_state;
int32_t (&video_mode_sections)[VIDEO_MODE_SECTIONS] = machine_world.rules.video_mode.video_mode_sections;

void video_mode_start(int32_t secret) {}
void rules_start_video_mode() {}
void rules_start_secret_video_mode() {}
int32_t video_mode_step() { return 0; }
void video_mode_draw() {}
void video_mode_shuffle_level(int32_t l) {}
void video_mode_section_speech(int32_t level, int32_t section) {}
