/*
 * Keeps a touch's current, previous and start points in view coordinates, and converts each one
 * through the director whenever it is read in GL coordinates.
 */
#include "engine/input/CCTouch.h"

#include "engine/nodes/CCDirector.h"

namespace q2d {

CCTouch::CCTouch() : m_nId(0), m_startPointCaptured(false) {}

void CCTouch::setTouchInfo(int id, float x, float y) {
    m_nId = id;
    m_prevPoint = m_point;
    m_point.x = x;
    m_point.y = y;
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

CCPoint CCTouch::getLocation() const { return CCDirector::sharedDirector()->convertToGL(m_point); }

CCPoint CCTouch::getPreviousLocation() const { return CCDirector::sharedDirector()->convertToGL(m_prevPoint); }

CCPoint CCTouch::getStartLocation() const { return CCDirector::sharedDirector()->convertToGL(m_startPoint); }

// Both points are converted before subtracting, so the delta is in GL coordinates. After a touch's
// first update it is measured from the converted zero point.
CCPoint CCTouch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace q2d
