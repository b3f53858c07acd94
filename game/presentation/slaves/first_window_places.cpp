#include "game/presentation/slaves/first_window_places.h"

#include <algorithm>
#include <cmath>

using q2d::CCRect;
using q2d::CCRectZero;

namespace {

// The part of the table's screen it takes on a first start when the slave windows share it.
constexpr float kMasterShareOfSingleScreen = 2.0f / 3.0f;
// A strip narrower than this beside a stored table window is no place for a window.
constexpr float kSmallestStrip = 160.0f;
// The lowest a window can be made (the window system keeps it at least this high).
constexpr float kLowestWindow = 480.0f;

bool has_size(const CCRect& r) { return r.size.width > 0.0f && r.size.height > 0.0f; }

// The display the rectangle's centre is on, else the one it overlaps most, else the first.
std::size_t display_of(const std::vector<CCRect>& displays, const CCRect& r) {
    const float cx = r.getMidX(), cy = r.getMidY();
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (displays[i].containsPoint(q2d::CCPoint(cx, cy))) return i;
    }
    std::size_t best = 0;
    float best_area = 0.0f;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const CCRect& d = displays[i];
        const float w = std::min(d.getMaxX(), r.getMaxX()) - std::max(d.getMinX(), r.getMinX());
        const float h = std::min(d.getMaxY(), r.getMaxY()) - std::max(d.getMinY(), r.getMinY());
        if (w > 0.0f && h > 0.0f && w * h > best_area) {
            best_area = w * h;
            best = i;
        }
    }
    return best;
}

// The windows stacked in the area, top to bottom, each its share of the height, but none lower than
// a window can be made where the area allows it (a lower one would grow off the screen).
void stack(const CCRect& area, const std::vector<float>& shares, std::size_t first, std::vector<CCRect>* out) {
    const std::size_t count = shares.size() - first;
    std::vector<float> heights(count);
    float total = 0.0f;
    for (std::size_t i = first; i < shares.size(); ++i) total += shares[i] > 0.0f ? shares[i] : 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float share = shares[first + i] > 0.0f ? shares[first + i] : 1.0f;
        heights[i] = std::floor(area.size.height * share / total);
    }
    if (area.size.height >= kLowestWindow * float(count)) {
        for (std::size_t i = 0; i < count; ++i) {
            if (heights[i] >= kLowestWindow) continue;
            float wanted = kLowestWindow - heights[i];
            heights[i] = kLowestWindow;
            // Taken from the tallest, which stays a window.
            while (wanted > 0.0f) {
                std::size_t tallest = 0;
                for (std::size_t j = 1; j < count; ++j) {
                    if (heights[j] > heights[tallest]) tallest = j;
                }
                const float spare = std::min(wanted, heights[tallest] - kLowestWindow);
                if (spare <= 0.0f) break;
                heights[tallest] -= spare;
                wanted -= spare;
            }
        }
    }
    float top = area.origin.y;
    for (std::size_t i = 0; i < count; ++i) {
        const float height = i + 1 == count ? area.getMaxY() - top : heights[i];
        (*out)[first + i] = CCRect(area.origin.x, top, area.size.width, height);
        top += height;
    }
}

// The largest strip of the display that the window leaves free, left, right, above or below it.
CCRect largest_free_strip(const CCRect& display, const CCRect& window) {
    const float left = std::clamp(window.getMinX(), display.getMinX(), display.getMaxX());
    const float right = std::clamp(window.getMaxX(), display.getMinX(), display.getMaxX());
    const float top = std::clamp(window.getMinY(), display.getMinY(), display.getMaxY());
    const float bottom = std::clamp(window.getMaxY(), display.getMinY(), display.getMaxY());
    const CCRect strips[] = {
        CCRect(display.getMinX(), display.getMinY(), left - display.getMinX(), display.size.height),
        CCRect(right, display.getMinY(), display.getMaxX() - right, display.size.height),
        CCRect(display.getMinX(), display.getMinY(), display.size.width, top - display.getMinY()),
        CCRect(display.getMinX(), bottom, display.size.width, display.getMaxY() - bottom),
    };
    CCRect best = CCRectZero;
    for (const CCRect& strip : strips) {
        if (strip.size.width < kSmallestStrip || strip.size.height < kSmallestStrip) continue;
        if (strip.size.width * strip.size.height > best.size.width * best.size.height) best = strip;
    }
    return best;
}

}  // namespace

FIRST_WINDOW_PLACES first_window_places(const std::vector<CCRect>& displays, const CCRect& master,
                                        const std::vector<float>& slave_heights) {
    FIRST_WINDOW_PLACES places;
    places.master = master;
    places.slaves.assign(slave_heights.size(), CCRectZero);
    std::vector<CCRect> screens;
    for (const CCRect& d : displays) {
        if (has_size(d)) screens.push_back(d);
    }
    if (screens.empty() || slave_heights.empty()) return places;

    const bool master_placed = has_size(master);
    const std::size_t home = master_placed ? display_of(screens, master) : 0;
    // The other monitors, from the one after the table's on.
    std::vector<CCRect> others;
    for (std::size_t i = 1; i < screens.size(); ++i) others.push_back(screens[(home + i) % screens.size()]);

    if (!others.empty()) {
        // One monitor a window while they last; the rest share the last monitor.
        const std::size_t own = std::min(others.size() - 1, slave_heights.size());
        for (std::size_t i = 0; i < own; ++i) places.slaves[i] = others[i];
        if (own < slave_heights.size()) stack(others.back(), slave_heights, own, &places.slaves);
        return places;
    }

    const CCRect& screen = screens[home];
    CCRect area;
    if (!master_placed) {
        const float master_width = std::floor(screen.size.width * kMasterShareOfSingleScreen);
        places.master = CCRect(screen.origin.x, screen.origin.y, master_width, screen.size.height);
        area = CCRect(screen.origin.x + master_width, screen.origin.y, screen.size.width - master_width,
                      screen.size.height);
    } else {
        area = largest_free_strip(screen, master);
        // The table's window fills the screen: the slave windows open where the window system puts them.
        if (!has_size(area)) return places;
    }
    stack(area, slave_heights, 0, &places.slaves);
    return places;
}
