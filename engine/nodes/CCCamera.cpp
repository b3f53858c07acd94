/*
 * Keeps eye, centre and up vectors for a look-at camera and builds its matrix lazily: each setter
 * marks the camera dirty, and locate rebuilds the matrix only then, before multiplying it onto the
 * current GL matrix. restore puts the default vectors back and clears the dirty flag.
 */
#include "engine/nodes/CCCamera.h"

#include <cfloat>

#include "engine/base/CCString.h"
#include "engine/platform/kazmath/kazmath.h"

namespace q2d {

CCCamera::CCCamera() { init(); }

CCCamera::~CCCamera() = default;

void CCCamera::init() { restore(); }

void CCCamera::restore() {
    m_fEyeX = m_fEyeY = 0.0f;
    m_fEyeZ = getZEye();
    m_fCenterX = m_fCenterY = m_fCenterZ = 0.0f;
    m_fUpX = 0.0f;
    m_fUpY = 1.0f;
    m_fUpZ = 0.0f;
    // The matrix is identity rather than a look-at result: with the flag cleared, locate
    // multiplies by identity until a setter changes a vector.
    kmMat4Identity(&m_lookupMatrix);
    m_bDirty = false;
}

void CCCamera::setEyeXYZ(float x, float y, float z) {
    m_fEyeX = x;
    m_fEyeY = y;
    m_fEyeZ = z;
    m_bDirty = true;
}

void CCCamera::setCenterXYZ(float x, float y, float z) {
    m_fCenterX = x;
    m_fCenterY = y;
    m_fCenterZ = z;
    m_bDirty = true;
}

void CCCamera::setUpXYZ(float x, float y, float z) {
    m_fUpX = x;
    m_fUpY = y;
    m_fUpZ = z;
    m_bDirty = true;
}

void CCCamera::getEyeXYZ(float* x, float* y, float* z) const {
    *x = m_fEyeX;
    *y = m_fEyeY;
    *z = m_fEyeZ;
}

void CCCamera::getCenterXYZ(float* x, float* y, float* z) const {
    *x = m_fCenterX;
    *y = m_fCenterY;
    *z = m_fCenterZ;
}

void CCCamera::getUpXYZ(float* x, float* y, float* z) const {
    *x = m_fUpX;
    *y = m_fUpY;
    *z = m_fUpZ;
}

void CCCamera::locate() {
    if (m_bDirty) {
        kmVec3 eye{m_fEyeX, m_fEyeY, m_fEyeZ};
        kmVec3 center{m_fCenterX, m_fCenterY, m_fCenterZ};
        kmVec3 up{m_fUpX, m_fUpY, m_fUpZ};
        kmMat4LookAt(&m_lookupMatrix, &eye, &center, &up);
        m_bDirty = false;
    }
    kmGLMultMatrix(&m_lookupMatrix);
}

float CCCamera::getZEye() { return FLT_EPSILON; }

const char* CCCamera::description() const {
    // The string comes from createWithFormat, so the returned text lives only as long as that
    // autoreleased string does.
    return CCString::createWithFormat("<CCCamera | center = (%.2f,%.2f,%.2f)>", m_fCenterX, m_fCenterY, m_fCenterZ)
        ->getCString();
}

}  // namespace q2d
