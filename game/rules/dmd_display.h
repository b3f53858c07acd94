#pragma once
// The dot-matrix display: two 128 by 32 pages, the display list and the frame step.
#include <cstdint>

void dmd_pages_init();
void dmd_exit();
// 120 times per simulated second; every fifth call completes a frame.
void dmd_frame_step();
void dmd_list_reset();
void dmd_list_text(const char* text, int32_t x, int32_t y, int32_t font, int32_t attributes);
