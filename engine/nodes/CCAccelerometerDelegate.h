/*
 * Declares the reading an accelerometer reports and a delegate whose callback ignores it unless
 * overridden.
 */
#pragma once
// What receives accelerometer readings.
namespace q2d {

struct CCAcceleration {
    double x;
    double y;
    double z;
    double timestamp;
};

class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() = default;
    virtual void didAccelerate(CCAcceleration* accelerationValue) {}
};

}  // namespace q2d
