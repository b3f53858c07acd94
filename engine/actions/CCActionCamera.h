#pragma once
// Actions that move a node's camera.
#include "engine/actions/CCActionInterval.h"

namespace q2d {

// Records the target's camera at start.
class CCActionCamera : public CCActionInterval {
public:
    CCActionCamera();

    void startWithTarget(CCNode* target) override;
    // Runs this action backwards.
    CCActionInterval* reverse() override;

protected:
    float m_fCenterXOrig;
    float m_fCenterYOrig;
    float m_fCenterZOrig;
    float m_fEyeXOrig;
    float m_fEyeYOrig;
    float m_fEyeZOrig;
    float m_fUpXOrig;
    float m_fUpYOrig;
    float m_fUpZOrig;
};

// Moves the camera's eye on a sphere around the centre. A radius or angle given as NaN is taken
// from the camera at the first start.
class CCOrbitCamera : public CCActionCamera {
public:
    CCOrbitCamera();

    static CCOrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);
    // The eye's position relative to the centre: radius (in units of the camera's eye distance),
    // zenith and azimuth in radians.
    void sphericalRadius(float* r, float* zenith, float* azimuth);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    float m_fRadius;
    float m_fDeltaRadius;
    float m_fAngleZ;
    float m_fDeltaAngleZ;
    float m_fAngleX;
    float m_fDeltaAngleX;
    float m_fRadZ;
    float m_fRadDeltaZ;
    float m_fRadX;
    float m_fRadDeltaX;
};

}  // namespace q2d
