#pragma once
// Full-screen nodes that receive touches, keypad and accelerometer events while they run, and
// the colour, gradient and multiplex layers built on them.
#include <cstdarg>
#include <vector>

#include "engine/input/CCKeypadDelegate.h"
#include "engine/input/CCTouchDelegateProtocol.h"
#include "engine/nodes/CCAccelerometerDelegate.h"
#include "engine/nodes/CCNode.h"

namespace q2d {

class CCScriptHandlerEntry;
class CCTouchScriptHandlerEntry;

enum ccTouchesMode {
    kCCTouchesAllAtOnce = 0,
    kCCTouchesOneByOne = 1,
};

class CCLayer : public CCNode, public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate {
public:
    CCLayer();
    ~CCLayer() override;

    // The window's size; touch and accelerometer events off.
    bool init();
    static CCLayer* create();

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // Claims every targeted touch.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void ccTouchesBegan(CCSet* touches, CCEvent* event) override;
    void ccTouchesMoved(CCSet* touches, CCEvent* event) override;
    void ccTouchesEnded(CCSet* touches, CCEvent* event) override;
    void ccTouchesCancelled(CCSet* touches, CCEvent* event) override;
    void didAccelerate(CCAcceleration* accelerationValue) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

    // One by one: a swallowing targeted delegate with the touch priority. All at once: a
    // standard delegate, always with priority 0.
    virtual void registerWithTouchDispatcher();
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                            bool swallowsTouches = false);
    virtual void unregisterScriptTouchHandler();
    // Registrations follow the running state: a flag set while not running waits for onEnter.
    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool enabled);
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();
    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool enabled);

    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler();
    void registerScriptAccelerateHandler(int handler);
    void unregisterScriptAccelerateHandler();

    CCTouchScriptHandlerEntry* getScriptTouchHandlerEntry() const { return m_pScriptTouchHandlerEntry; }
    CCScriptHandlerEntry* getScriptKeypadHandlerEntry() const { return m_pScriptKeypadHandlerEntry; }
    CCScriptHandlerEntry* getScriptAccelerateHandlerEntry() const { return m_pScriptAccelerateHandlerEntry; }

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;

private:
    CCTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry;
    CCScriptHandlerEntry* m_pScriptKeypadHandlerEntry;
    CCScriptHandlerEntry* m_pScriptAccelerateHandlerEntry;
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;

    bool scriptedEvents() const;
    void setAccelerometerDelegate(CCAccelerometerDelegate* delegate);
};

// A layer with a colour and an opacity that can cascade to its children.
class CCLayerRGBA : public CCRGBACascade<CCLayer> {
public:
    CCLayerRGBA();
    ~CCLayerRGBA() override;

    bool init();
    static CCLayerRGBA* create();
};

// Fills its rectangle with one colour.
class CCLayerColor : public CCLayerRGBA, public CCBlendProtocol {
public:
    CCLayerColor();
    ~CCLayerColor() override;

    // Transparent black at the window size.
    bool init();
    static CCLayerColor* create();
    static CCLayerColor* create(const ccColor4B& color);
    static CCLayerColor* create(const ccColor4B& color, float width, float height);

    virtual bool initWithColor(const ccColor4B& color, float width, float height);
    virtual bool initWithColor(const ccColor4B& color);

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);

    void setContentSize(const CCSize& size) override;
    // Hands the vertices and colours to the GL draw; one draw call.
    void draw() override;
    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }

    // Lower left, lower right, upper left, upper right.
    const ccVertex2F* getSquareVertices() const { return m_pSquareVertices; }
    const ccColor4F* getSquareColors() const { return m_pSquareColors; }

protected:
    virtual void updateColor();

    ccVertex2F m_pSquareVertices[4];
    ccColor4F m_pSquareColors[4];
    ccBlendFunc m_tBlendFunc;
};

// Fills its rectangle with a gradient from its own colour (start) to an end colour along a
// vector; the default vector (0, -1) puts the start colour at the top.
class CCLayerGradient : public CCLayerColor {
public:
    CCLayerGradient();
    ~CCLayerGradient() override;

    // Opaque black to opaque black.
    bool init();
    static CCLayerGradient* create();
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end);
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);

    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end);
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);
    using CCLayerColor::initWithColor;

    virtual const ccColor3B& getStartColor();
    virtual void setStartColor(const ccColor3B& color);
    virtual const ccColor3B& getEndColor();
    virtual void setEndColor(const ccColor3B& color);
    virtual uint8_t getStartOpacity();
    virtual void setStartOpacity(uint8_t opacity);
    virtual uint8_t getEndOpacity();
    virtual void setEndOpacity(uint8_t opacity);
    virtual const CCPoint& getVector();
    virtual void setVector(const CCPoint& vector);
    // On: a diagonal vector reaches the corners.
    virtual void setCompressedInterpolation(bool compressedInterpolation);
    virtual bool isCompressedInterpolation();

protected:
    void updateColor() override;

    ccColor3B m_endColor;
    uint8_t m_cStartOpacity;
    uint8_t m_cEndOpacity;
    CCPoint m_AlongVector;
    bool m_bCompressedInterpolation;
};

// Shows one of several layers at a time. A layer given up by switchToAndReleaseMe leaves an
// empty place that can no longer be switched to.
class CCLayerMultiplex : public CCLayer {
public:
    CCLayerMultiplex();
    ~CCLayerMultiplex() override;

    // Only the layer initialisation: layers come with addLayer.
    static CCLayerMultiplex* create();
    // The layers up to the first null.
    static CCLayerMultiplex* create(CCLayer* layer, ...) __attribute__((sentinel));
    static CCLayerMultiplex* createWithLayer(CCLayer* layer);
    static CCLayerMultiplex* createWithArray(CCArray* arrayOfLayers);

    bool initWithLayers(CCLayer* layer, va_list layers);
    bool initWithArray(CCArray* arrayOfLayers);

    // A null layer is refused.
    void addLayer(CCLayer* layer);
    // Shows layer n in place of the current one (which is cleaned up).
    void switchTo(unsigned int n);
    // The same, and the multiplex gives up the outgoing layer.
    void switchToAndReleaseMe(unsigned int n);

    unsigned int getEnabledLayer() const { return m_nEnabledLayer; }
    unsigned int getLayerCount() const { return static_cast<unsigned int>(m_layers.size()); }
    // Null for a place given up.
    CCLayer* getLayerAt(unsigned int n) const { return n < m_layers.size() ? m_layers[n] : nullptr; }

private:
    bool canSwitchTo(unsigned int n) const;
    void clearLayers();

    unsigned int m_nEnabledLayer;
    // Each retained; null where a layer was given up.
    std::vector<CCLayer*> m_layers;
};

}  // namespace q2d
