/*
 * Camera actions that move a node's camera eye over time. CCActionCamera records the camera's
 * centre, eye and up vectors when started. CCOrbitCamera then places the eye on a sphere around
 * the recorded centre, with radius and two angles changing linearly from their start values by
 * their deltas as update's time goes from 0 to 1. Angles are given in degrees and kept in radians;
 * a start value given as NaN is filled from the camera's current eye when the action starts, so
 * startWithTarget must run before update.
 */
#include "engine/actions/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "engine/actions/CCActionCopy.h"
#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"

namespace q2d {

namespace {

// Degree/radian factors and pi as floats, for the conversions below.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPi = 3.1415927f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCActionCamera

CCActionCamera::CCActionCamera()
    : m_fCenterXOrig(0.0f),
      m_fCenterYOrig(0.0f),
      m_fCenterZOrig(0.0f),
      m_fEyeXOrig(0.0f),
      m_fEyeYOrig(0.0f),
      m_fEyeZOrig(0.0f),
      m_fUpXOrig(0.0f),
      m_fUpYOrig(0.0f),
      m_fUpZOrig(0.0f) {}

void CCActionCamera::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Without a target the snapshot is skipped and the recorded vectors keep their earlier values.
    if (target == nullptr) {
        return;
    }
    CCCamera* camera = target->getCamera();
    camera->getCenterXYZ(&m_fCenterXOrig, &m_fCenterYOrig, &m_fCenterZOrig);
    camera->getEyeXYZ(&m_fEyeXOrig, &m_fEyeYOrig, &m_fEyeZOrig);
    camera->getUpXYZ(&m_fUpXOrig, &m_fUpYOrig, &m_fUpZOrig);
}

// The reverse replays this same orbit backwards in time rather than building a mirrored orbit.
CCActionInterval* CCActionCamera::reverse() { return CCReverseTime::create(this); }

// ---------------------------------------------------------------------------------------------
// CCOrbitCamera

CCOrbitCamera::CCOrbitCamera()
    : m_fRadius(0.0f),
      m_fDeltaRadius(0.0f),
      m_fAngleZ(0.0f),
      m_fDeltaAngleZ(0.0f),
      m_fAngleX(0.0f),
      m_fDeltaAngleX(0.0f),
      m_fRadZ(0.0f),
      m_fRadDeltaZ(0.0f),
      m_fRadX(0.0f),
      m_fRadDeltaX(0.0f) {}

CCOrbitCamera* CCOrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
    auto* action = new CCOrbitCamera();
    action->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    action->autorelease();
    return action;
}

bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
    CCActionInterval::initWithDuration(t);
    m_fRadius = radius;
    m_fDeltaRadius = deltaRadius;
    m_fAngleZ = angleZ;
    m_fDeltaAngleZ = deltaAngleZ;
    m_fAngleX = angleX;
    m_fDeltaAngleX = deltaAngleX;
    // Deltas are converted here; the start angles wait for startWithTarget because they may still
    // be NaN.
    m_fRadDeltaZ = deltaAngleZ * kDegreesToRadians;
    m_fRadDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

CCObject* CCOrbitCamera::copyWithZone(CCZone* zone) {
    CCCopyInto<CCOrbitCamera> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    // The current radius and angles are copied, so a copy made after start carries the values
    // filled in from the camera instead of NaN.
    into.get()->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                                 m_fDeltaAngleX);
    return into.get();
}

void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
    float ex = 0.0f, ey = 0.0f, ez = 0.0f;
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    if (m_pTarget != nullptr) {
        CCCamera* camera = m_pTarget->getCamera();
        camera->getEyeXYZ(&ex, &ey, &ez);
        camera->getCenterXYZ(&cx, &cy, &cz);
    }
    // The eye's offset from the centre, turned into a zenith angle measured from the z axis and an
    // azimuth in the x–y plane.
    const float x = ex - cx;
    const float y = ey - cy;
    const float z = ez - cz;

    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // The epsilons avoid dividing by zero when the eye is on the z axis or at the centre; with no
    // target everything is zero, giving zenith π/2 and azimuth 0.
    if (s == 0.0f) {
        s = FLT_EPSILON;
    }
    if (r == 0.0f) {
        r = FLT_EPSILON;
    }
    *zenith = std::acos(z / r);
    *azimuth = x < 0.0f ? kPi - std::asin(y / s) : std::asin(y / s);
    *newRadius = r / CCCamera::getZEye();
}

void CCOrbitCamera::startWithTarget(CCNode* target) {
    CCActionCamera::startWithTarget(target);
    float r = 0.0f, zenith = 0.0f, azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    if (std::isnan(m_fRadius)) {
        m_fRadius = r;
    }
    if (std::isnan(m_fAngleZ)) {
        m_fAngleZ = zenith * kRadiansToDegrees;
    }
    if (std::isnan(m_fAngleX)) {
        m_fAngleX = azimuth * kRadiansToDegrees;
    }
    // Radians are taken only after any NaN has been filled in.
    m_fRadZ = m_fAngleZ * kDegreesToRadians;
    m_fRadX = m_fAngleX * kDegreesToRadians;
}

void CCOrbitCamera::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    const float r = (m_fRadius + m_fDeltaRadius * time) * CCCamera::getZEye();
    const float za = m_fRadZ + m_fRadDeltaZ * time;
    const float xa = m_fRadX + m_fRadDeltaX * time;

    // For example, start zenith 90°, azimuth 0°, azimuth delta 360° and time 0.25 put the eye at
    // the centre plus (0, r, 0); only the eye moves, not the centre or up vector.
    const float i = std::sin(za) * std::cos(xa) * r + m_fCenterXOrig;
    const float j = std::sin(za) * std::sin(xa) * r + m_fCenterYOrig;
    const float k = std::cos(za) * r + m_fCenterZOrig;
    m_pTarget->getCamera()->setEyeXYZ(i, j, k);
}

}  // namespace q2d
