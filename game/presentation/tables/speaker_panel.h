#pragma once
// The speaker panel's picture, the lower part of the backbox window: its size in pixels and the
// window in it that the display shows through (from the picture's top-left). The table-art
// generator draws the panel to it and the backbox window puts the display there.
namespace speaker_panel {

constexpr int WIDTH = 1080;
constexpr int HEIGHT = 314;
// A 128 by 32 display as wide as the window leaves a thin margin above and below it.
constexpr int DISPLAY_X = 260;
constexpr int DISPLAY_Y = 85;
constexpr int DISPLAY_WIDTH = 560;
constexpr int DISPLAY_HEIGHT = 144;

}  // namespace speaker_panel
