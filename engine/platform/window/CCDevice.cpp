/*
 * Reads the screen's DPI from the platform backend once and caches it, using 96 when the backend
 * reports less than 1.
 */
#include "engine/platform/window/CCDevice.h"

#include "engine/platform/window/CCPlatformBackend.h"

namespace q2d {

namespace {
int s_dpi = -1;
constexpr int kDefaultDPI = 96;
}  // namespace

int CCDevice::getDPI() {
    if (s_dpi == -1) {
        const float dpi = ccPlatformBackend()->displayDPI();
        s_dpi = dpi >= 1.0f ? static_cast<int>(dpi) : kDefaultDPI;
    }
    return s_dpi;
}

void CCDevice::resetDPI() { s_dpi = -1; }

}  // namespace q2d
