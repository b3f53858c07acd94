/*
 * Reads a rectangle of the X root window into a packed RGB buffer, then measures or saves it.
 * screen_picture opens the default display, copies the area pixel by pixel into PICTURE::rgb with
 * three bytes per pixel and rows running top to bottom, then closes the display again, so each
 * call uses a fresh connection. mean and brightest scan a sub-rectangle through at(), and save
 * expands the buffer to RGBA for the engine's image writer.
 */
#include "tests/game/presentation/slaves/screen_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "engine/rendering/CCImage.h"

double PICTURE::mean(int left, int top, int w, int h) const {
    double sum = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) sum += at(x, y)[0] + at(x, y)[1] + at(x, y)[2];
    // Each pixel adds three channels, hence the 3·w·h divisor: a 2 by 1 area of (255,0,0) and
    // black gives 255 / 6 = 42.5.
    return sum / (3.0 * w * h);
}

int PICTURE::brightest(int left, int top, int w, int h) const {
    // Starting from 0 means an empty rectangle reports 0.
    int best = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) best = std::max({best, int(at(x, y)[0]), int(at(x, y)[1]), int(at(x, y)[2])});
    return best;
}

bool PICTURE::save(const std::string& path) const {
    std::vector<unsigned char> rgba;
    rgba.reserve(rgb.size() / 3 * 4);
    // Every pixel gets an opaque alpha of 255, so the raw data handed on is four bytes a pixel.
    for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    q2d::CCImage image;
    // Because of the &&, nothing is written when initialising the image fails, and the result is
    // then false.
    return image.initWithImageData(rgba.data(), int(rgba.size()), q2d::CCImage::kFmtRawData, width, height) &&
           image.saveToFile(path.c_str());
}

PICTURE screen_picture(int left, int top, int width, int height) {
    PICTURE picture;
    Display* display = XOpenDisplay(nullptr);
    // With no display, the picture stays empty with width 0, which callers can check.
    if (display == nullptr) return picture;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (image != nullptr) {
        picture.width = width;
        picture.height = height;
        picture.rgb.resize(static_cast<size_t>(width * height * 3));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                unsigned char* out = &picture.rgb[static_cast<size_t>((y * width + x) * 3)];
                // Each channel is masked and shifted down by a fixed 16, 8 or 0 bits: with a red
                // mask of 0xff0000, the pixel 0x12ab34 gives 0x12, 0xab and 0x34.
                out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
                out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
                out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
            }
        }
        XDestroyImage(image);
    }
    // The display is closed whether or not the image could be read.
    XCloseDisplay(display);
    return picture;
}
