/*
 * Declares the property actions, several in pairs where the derived class reuses its parent's
 * update and only changes how the delta is set at start: CCMoveTo, CCJumpTo and CCBezierTo turn an
 * absolute goal into an offset, CCScaleBy turns factors into a change, and CCSkewBy keeps an
 * unshifted amount. Each is made through create, which runs the matching initialiser, and is then
 * given startWithTarget before update. The protected fields split into settings kept for copies
 * and reversal, and values sampled from the node when the action starts.
 */
#pragma once
// Interval actions that animate one property of their node: position, rotation, scale, skew,
// opacity, colour, visibility and the shown sprite frame.
#include <cstdint>
#include <vector>

#include "engine/actions/CCActionInterval.h"
#include "engine/base/ccTypes.h"

namespace q2d {

class CCAnimationData;

class CCMoveBy : public CCActionInterval {
public:
    static CCMoveBy* create(float duration, const CCPoint& deltaPosition);
    bool initWithDuration(float duration, const CCPoint& deltaPosition);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    // Stacks with moves made from outside in the meantime.
    void update(float t) override;
    CCActionInterval* reverse() override;

protected:
    // Offset applied over the whole duration; CCMoveTo overwrites it at each start.
    CCPoint m_positionDelta;
    // Where the path begins, shifted by any outside moves during the action.
    CCPoint m_startPosition;
    // The position this action last set, compared with the node's position to detect outside
    // moves.
    CCPoint m_previousPosition;
};

class CCMoveTo : public CCMoveBy {
public:
    static CCMoveTo* create(float duration, const CCPoint& position);
    bool initWithDuration(float duration, const CCPoint& position);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;

protected:
    // Absolute goal, kept so each start can compute a fresh delta.
    CCPoint m_endPosition;
};

class CCJumpBy : public CCActionInterval {
public:
    CCJumpBy() : m_height(0.0f), m_nJumps(0) {}
    static CCJumpBy* create(float duration, const CCPoint& position, float height, unsigned int jumps);
    bool initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float t) override;
    CCActionInterval* reverse() override;

protected:
    // Path origin, shifted by outside moves as in CCMoveBy.
    CCPoint m_startPosition;
    // Total offset reached at the end; CCJumpTo sets it at start.
    CCPoint m_delta;
    // Peak of each arc above the straight path.
    float m_height;
    // Zero gives a straight slide.
    unsigned int m_nJumps;
    CCPoint m_previousPos;
};

class CCJumpTo : public CCJumpBy {
public:
    static CCJumpTo* create(float duration, const CCPoint& position, float height, int jumps);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;

protected:
    // Absolute landing point; m_delta is derived from it at each start.
    CCPoint m_destination;
};

// A cubic Bezier curve: its end and two control points.
struct ccBezierConfig {
    CCPoint endPosition;
    CCPoint controlPoint_1;
    CCPoint controlPoint_2;
};

class CCBezierBy : public CCActionInterval {
public:
    static CCBezierBy* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    // Points as offsets from the node's start position; CCBezierTo fills them from m_sToConfig at
    // start.
    ccBezierConfig m_sConfig{};
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

class CCBezierTo : public CCBezierBy {
public:
    static CCBezierTo* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;

protected:
    // The curve's points in absolute coordinates, as given to create.
    ccBezierConfig m_sToConfig{};
};

class CCRotateBy : public CCActionInterval {
public:
    CCRotateBy() : m_fAngleX(0.0f), m_fStartAngleX(0.0f), m_fAngleY(0.0f), m_fStartAngleY(0.0f) {}
    static CCRotateBy* create(float duration, float deltaAngle);
    static CCRotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    // Degrees added on X over the duration; m_fAngleY is the Y counterpart.
    float m_fAngleX;
    // Node rotation read at start, unreduced.
    float m_fStartAngleX;
    float m_fAngleY;
    float m_fStartAngleY;
};

// Turns the shorter way, by at most 180 degrees.
class CCRotateTo : public CCActionInterval {
public:
    CCRotateTo()
        : m_fDstAngleX(0.0f),
          m_fStartAngleX(0.0f),
          m_fDiffAngleX(0.0f),
          m_fDstAngleY(0.0f),
          m_fStartAngleY(0.0f),
          m_fDiffAngleY(0.0f) {}
    static CCRotateTo* create(float duration, float deltaAngle);
    static CCRotateTo* create(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, float deltaAngle);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    // Virtual, unlike the one-angle initialiser, which sets the same fields itself rather than
    // calling this one.
    virtual bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);

protected:
    // Destination on X; the start and difference fields hold the reduced start and the shorter
    // turn worked out at start.
    float m_fDstAngleX;
    float m_fStartAngleX;
    float m_fDiffAngleX;
    float m_fDstAngleY;
    float m_fStartAngleY;
    float m_fDiffAngleY;
};

class CCScaleTo : public CCActionInterval {
public:
    CCScaleTo()
        : m_fStartScaleX(0.0f),
          m_fStartScaleY(0.0f),
          m_fEndScaleX(0.0f),
          m_fEndScaleY(0.0f),
          m_fDeltaX(0.0f),
          m_fDeltaY(0.0f) {}
    static CCScaleTo* create(float duration, float s);
    static CCScaleTo* create(float duration, float sx, float sy);
    bool initWithDuration(float duration, float s);
    bool initWithDuration(float duration, float sx, float sy);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    float m_fStartScaleX;
    float m_fStartScaleY;
    float m_fEndScaleX;
    float m_fEndScaleY;
    // Change over the whole duration, set at start: end minus start for CCScaleTo, start times
    // factor minus start for CCScaleBy.
    float m_fDeltaX;
    float m_fDeltaY;
};

// The end scales hold the factors.
class CCScaleBy : public CCScaleTo {
public:
    static CCScaleBy* create(float duration, float s);
    static CCScaleBy* create(float duration, float sx, float sy);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    CCActionInterval* reverse() override;
};

class CCSkewTo : public CCActionInterval {
public:
    CCSkewTo();
    static CCSkewTo* create(float t, float sx, float sy);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    // Virtual so that CCSkewBy can also record its amounts.
    virtual bool initWithDuration(float t, float sx, float sy);

protected:
    // Used only by CCSkewBy: the amounts to skew by, kept apart from the end fields that its start
    // overwrites.
    float m_fSkewX;
    float m_fSkewY;
    // Node skews reduced at start, X within a half turn and Y within a full turn.
    float m_fStartSkewX;
    float m_fStartSkewY;
    // Goal skews; CCSkewBy recomputes them as start plus amount.
    float m_fEndSkewX;
    float m_fEndSkewY;
    // Change applied over the duration; CCSkewTo shifts it by a full turn when beyond 180 either
    // way, CCSkewBy leaves it as given.
    float m_fDeltaX;
    float m_fDeltaY;
};

class CCSkewBy : public CCSkewTo {
public:
    static CCSkewBy* create(float t, float deltaSkewX, float deltaSkewY);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    CCActionInterval* reverse() override;
    // Calls CCSkewTo's initialiser and also records the amounts in m_fSkewX and m_fSkewY.
    bool initWithDuration(float t, float sx, float sy) override;
};

// Opacity and colour act only on nodes with a colour (CCRGBAProtocol); values clamp to 0..255.
class CCFadeIn : public CCActionInterval {
public:
    static CCFadeIn* create(float d);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

class CCFadeOut : public CCActionInterval {
public:
    static CCFadeOut* create(float d);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

class CCFadeTo : public CCActionInterval {
public:
    CCFadeTo() : m_toOpacity(0), m_fromOpacity(0) {}
    static CCFadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    // Goal opacity; m_fromOpacity is read from the node at start.
    uint8_t m_toOpacity;
    uint8_t m_fromOpacity;
};

class CCTintTo : public CCActionInterval {
public:
    CCTintTo() : m_to{0, 0, 0}, m_from{0, 0, 0} {}
    static CCTintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    // Goal colour; m_from is read from the node at start.
    ccColor3B m_to;
    ccColor3B m_from;
};

class CCTintBy : public CCActionInterval {
public:
    CCTintBy() : m_deltaR(0), m_deltaG(0), m_deltaB(0), m_fromR(0), m_fromG(0), m_fromB(0) {}
    static CCTintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    // Signed so channels can go down; int16_t also holds a full swing of plus or minus 255.
    int16_t m_deltaR;
    int16_t m_deltaG;
    int16_t m_deltaB;
    // Start channels widened to int16_t for the unclamped sum.
    int16_t m_fromR;
    int16_t m_fromG;
    int16_t m_fromB;
};

// Shows the node in the second half of each blink; restores its visibility when stopped.
class CCBlink : public CCActionInterval {
public:
    CCBlink() : m_nTimes(0), m_bOriginalState(false) {}
    static CCBlink* create(float duration, unsigned int uBlinks);
    bool initWithDuration(float duration, unsigned int uBlinks);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    // Number of blinks; zero leaves the node untouched.
    unsigned int m_nTimes;
    // Visibility at start, put back by stop.
    bool m_bOriginalState;
};

// Shows the frames of an animation on a node that shows sprite frames (CCDisplayFrameTarget);
// any other node is left alone.
class CCAnimate : public CCActionInterval {
public:
    CCAnimate();
    ~CCAnimate() override;

    // Null when the animation is null.
    static CCAnimate* create(CCAnimationData* animation);
    bool initWithAnimation(CCAnimationData* animation);

    CCAnimationData* getAnimation() { return m_pAnimation; }
    void setAnimation(CCAnimationData* animation);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;

    // When each frame starts, as a share of one loop.
    const std::vector<float>& getSplitTimes() const { return m_splitTimes; }

protected:
    // Holds a reference that the destructor releases.
    CCAnimationData* m_pAnimation;
    // One entry per frame, filled by initWithAnimation; update reads only as many as both this and
    // the frame list hold.
    std::vector<float> m_splitTimes;
    // Index of the first frame not yet shown in the current loop.
    int m_nNextFrame;
    // Frame shown before the action, retained only when the animation restores it at stop.
    CCObject* m_pOrigFrame;
    // Loops already started, compared with the loop number in update to restart the frames.
    unsigned int m_uExecutedLoops;
};

}  // namespace q2d
