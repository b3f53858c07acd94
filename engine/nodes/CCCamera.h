#pragma once
// A per-node look-at camera; only the grid effects move it.
#include "engine/base/CCObject.h"
#include "engine/platform/kazmath/kmTypes.h"

namespace q2d {

class CCCamera : public CCObject {
public:
    CCCamera();
    ~CCCamera() override;

    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), identity matrix, not dirty.
    void init();
    void restore();

    void setEyeXYZ(float x, float y, float z);
    void setCenterXYZ(float x, float y, float z);
    void setUpXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z) const;
    void getCenterXYZ(float* x, float* y, float* z) const;
    void getUpXYZ(float* x, float* y, float* z) const;

    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty) { m_bDirty = dirty; }

    // Recomputes the look-at matrix when dirty and multiplies the current GL matrix by it.
    void locate();

    // The single-precision epsilon.
    static float getZEye();

    // The text of an autoreleased string.
    const char* description() const;

private:
    float m_fEyeX, m_fEyeY, m_fEyeZ;
    float m_fCenterX, m_fCenterY, m_fCenterZ;
    float m_fUpX, m_fUpY, m_fUpZ;
    kmMat4 m_lookupMatrix;
    bool m_bDirty;
};

}  // namespace q2d
