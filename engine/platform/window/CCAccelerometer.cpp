/*
 * Passes acceleration readings to a single delegate and, where a window exists, simulates them
 * from the keyboard. setDelegate installs the static keyHook on the window only while a delegate
 * is set, and removing the delegate also zeroes the simulated axes. Each handled key moves the
 * file-static s_x, s_y and s_z, and the reading is sent through the director's accelerometer into
 * update, which stores it and calls didAccelerate.
 */
#include "engine/platform/window/CCAccelerometer.h"

#include <ctime>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCVirtualKeys.h"

namespace q2d {

namespace {

double s_x = 0.0;
double s_y = 0.0;
double s_z = 0.0;
// The single-precision step, widened.
const double kStep = static_cast<double>(0.2f);

// Each axis stays within -1..1: five key-downs from 0 add just over 1 and stop at exactly 1.
double clamp(double value) { return value < -1.0 ? -1.0 : (value > 1.0 ? 1.0 : value); }

}  // namespace

CCAccelerometer::CCAccelerometer() : m_obAccelerationValue{0.0, 0.0, 0.0, 0.0}, m_pAccelDelegate(nullptr) {}

CCAccelerometer::~CCAccelerometer() = default;

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* delegate) {
    m_pAccelDelegate = delegate;
    CCEGLView* view = CCEGLView::windowProcTarget();
    if (delegate != nullptr) {
        if (view != nullptr) view->setAccelerometerKeyHook(&CCAccelerometer::keyHook);
    } else {
        if (view != nullptr) view->setAccelerometerKeyHook(nullptr);
        // A later delegate therefore starts from no tilt rather than from the last keys held.
        resetSimulatedAcceleration();
    }
}

void CCAccelerometer::update(double x, double y, double z, double timestamp) {
    // Stored before the delegate runs; the delegate gets a pointer to this member, which the next
    // update overwrites.
    m_obAccelerationValue = CCAcceleration{x, y, z, timestamp};
    if (m_pAccelDelegate != nullptr) {
        m_pAccelDelegate->didAccelerate(&m_obAccelerationValue);
    }
}

void CCAccelerometer::simulatedAcceleration(double* x, double* y, double* z) {
    *x = s_x;
    *y = s_y;
    *z = s_z;
}

void CCAccelerometer::resetSimulatedAcceleration() { s_x = s_y = s_z = 0.0; }

void CCAccelerometer::keyHook(const CCPlatformEvent& event) {
    const bool down = event.type == ccPlatformEventType::KeyDown;
    const bool up = event.type == ccPlatformEventType::KeyUp;
    if (!down && !up) {
        return;
    }
    bool handled = true;
    switch (event.virtualKey) {
        case kVK_Left:
            // A key-up zeroes the whole axis, whichever of its two keys was released.
            s_x = down ? clamp(s_x - kStep) : 0.0;
            break;
        case kVK_Right:
            s_x = down ? clamp(s_x + kStep) : 0.0;
            break;
        case kVK_Up:
            s_y = down ? clamp(s_y + kStep) : 0.0;
            break;
        case kVK_Down:
            s_y = down ? clamp(s_y - kStep) : 0.0;
            break;
        case kVK_OemComma:
            s_z = down ? clamp(s_z + kStep) : 0.0;
            break;
        case kVK_OemPeriod:
            s_z = down ? clamp(s_z - kStep) : 0.0;
            break;
        default:
            handled = false;
            break;
    }
    // The simulated values change even when no director exists; only the delivery is skipped.
    if (!handled || !CCDirector::sharedDirectorExists()) {
        return;
    }
    CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer();
    if (accelerometer != nullptr && accelerometer->getDelegate() != nullptr) {
        // The timestamp is whole seconds from std::time divided by 100.
        accelerometer->update(s_x, s_y, s_z, static_cast<double>(std::time(nullptr)) / 100.0);
    }
}

}  // namespace q2d
