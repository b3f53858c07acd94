#pragma once
// What the sprite-specific and progress actions need of their targets and of an animation. The
// classes that provide these (sprites, animations and their frames, progress timers) implement
// the interfaces; an action run on a node without the interface it needs leaves the node alone.
#include "engine/base/CCObject.h"

namespace q2d {

class CCArray;

// A node that can be mirrored (a sprite).
class CCFlipTarget {
public:
    virtual ~CCFlipTarget() = default;
    virtual void setFlipX(bool flipX) = 0;
    virtual void setFlipY(bool flipY) = 0;
};

// A node that shows sprite frames (a sprite). A sprite frame is handled only as an object here.
class CCDisplayFrameTarget {
public:
    virtual ~CCDisplayFrameTarget() = default;
    // A new autoreleased sprite frame describing what the node shows now.
    virtual CCObject* displayFrame() = 0;
    // Shows the sprite frame; another kind of object leaves the node as it is.
    virtual void setDisplayFrameObject(CCObject* spriteFrame) = 0;
};

// One frame of an animation.
class CCAnimationFrameData : public CCObject {
public:
    // The sprite frame to show.
    virtual CCObject* getSpriteFrame() = 0;
    // How many delay units the frame lasts.
    virtual float getDelayUnits() = 0;
    // A dictionary or null.
    virtual CCObject* getUserInfo() = 0;
};

// A sequence of frames that the frame-animation action plays.
class CCAnimationData : public CCObject {
public:
    // The frames (`CCAnimationFrameData`) in playing order.
    virtual CCArray* getFrames() = 0;
    virtual unsigned int getLoops() = 0;
    virtual float getDelayPerUnit() = 0;
    virtual float getTotalDelayUnits() = 0;
    // The length of one loop in seconds.
    virtual float getDuration() = 0;
    virtual bool getRestoreOriginalFrame() = 0;
    virtual void setRestoreOriginalFrame(bool restore) = 0;
    // A new autoreleased animation of the same kind holding copies of the frames, with the given
    // delay per unit and loops and its restore flag off.
    virtual CCAnimationData* createWithFrames(CCArray* frames, float delayPerUnit, unsigned int loops) = 0;
};

// A node that shows a percentage (a progress timer).
class CCProgressTarget {
public:
    virtual ~CCProgressTarget() = default;
    virtual float getPercentage() = 0;
    // Clamps to 0..100.
    virtual void setPercentage(float percentage) = 0;
};

}  // namespace q2d
