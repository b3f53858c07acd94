#pragma once
// What receives touches. A delegate must also be a CCObject: its handler retains it.
namespace q2d {

class CCEvent;
class CCSet;
class CCTouch;

class CCTouchDelegate {
public:
    virtual ~CCTouchDelegate() = default;
    // One touch at a time (targeted delegates): true claims the touch.
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) { return false; }
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) {}
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) {}
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) {}
    // The whole remaining set (standard delegates).
    virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesMoved(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesEnded(CCSet* touches, CCEvent* event) {}
    virtual void ccTouchesCancelled(CCSet* touches, CCEvent* event) {}
};

class CCTargetedTouchDelegate : public CCTouchDelegate {};
class CCStandardTouchDelegate : public CCTouchDelegate {};

// How the view delivers sets of touches.
class EGLTouchDelegate {
public:
    virtual void touchesBegan(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* event) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* event) = 0;
    virtual ~EGLTouchDelegate() = default;
};

}  // namespace q2d
