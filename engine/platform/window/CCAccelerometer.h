#pragma once
// An accelerometer simulated from the keyboard: the arrow keys tilt x and y, comma and period
// move z, each by 0.2 per press within -1 to 1; releasing the key puts its axis back to 0.
#include "engine/nodes/CCAccelerometerDelegate.h"
#include "engine/platform/window/CCPlatformEvent.h"

namespace q2d {

class CCAccelerometer {
public:
    CCAccelerometer();
    ~CCAccelerometer();

    // With a delegate the view's key hook is installed; with null it is removed and the
    // simulated acceleration goes back to 0.
    void setDelegate(CCAccelerometerDelegate* delegate);
    CCAccelerometerDelegate* getDelegate() const { return m_pAccelDelegate; }
    void setAccelerometerInterval(float interval) {}
    // Stores the reading and passes it to the delegate.
    void update(double x, double y, double z, double timestamp);
    const CCAcceleration& getAcceleration() const { return m_obAccelerationValue; }

    // The view's key hook: key presses and releases move the simulated acceleration.
    static void keyHook(const CCPlatformEvent& event);
    // The simulated acceleration (x, y, z).
    static void simulatedAcceleration(double* x, double* y, double* z);
    static void resetSimulatedAcceleration();

private:
    CCAcceleration m_obAccelerationValue;
    CCAccelerometerDelegate* m_pAccelDelegate;
};

}  // namespace q2d
