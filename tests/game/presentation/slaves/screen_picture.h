#pragma once
// What the X display shows in a rectangle of its screen, read back for a test to look at.
#include <string>
#include <vector>

struct PICTURE {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }
    // The mean of all channels over a rectangle of the picture.
    double mean(int left, int top, int w, int h) const;
    // The largest channel value over a rectangle.
    int brightest(int left, int top, int w, int h) const;
    bool save(const std::string& path) const;
};

// A rectangle of the screen (top-left origin); empty when the display cannot be read.
PICTURE screen_picture(int left, int top, int width, int height);
