#pragma once
// One finger (or the mouse as touch 0), in the view's coordinates as the view passes them.
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCTouch : public CCObject {
public:
    CCTouch();

    // The previous point becomes the current one and (x, y) the new current point; the first
    // call also makes (x, y) the start point. A new touch keeps the zero point as its previous
    // point until its second call.
    void setTouchInfo(int id, float x, float y);

    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    CCPoint getStartLocationInView() const { return m_startPoint; }

    // The same points in GL coordinates (the director's convertToGL).
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    CCPoint getDelta() const;

    int getID() const { return m_nId; }

private:
    int m_nId;
    bool m_startPointCaptured;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

}  // namespace q2d
