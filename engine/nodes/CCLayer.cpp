/*
 * Implements the layer family. CCLayer connects touch, accelerometer and keypad input to the
 * director's dispatchers, and passes events on to an installed script engine. CCLayerColor keeps a
 * four-corner quad with a colour per corner and draws it through the graphics seam;
 * CCLayerGradient blends two colours across those corners along a vector. CCLayerMultiplex retains
 * a list of layers and shows one of them as its child at a time. Input registrations happen in
 * onEnter, or in the setters only while the layer is running, and onExit undoes them, so a layer
 * that is off the stage holds no dispatcher entry. Each create allocates and inits the object,
 * deletes it if init fails, and otherwise autoreleases it.
 */
#include "engine/nodes/CCLayer.h"

#include <cmath>

#include "engine/base/CCArray.h"
#include "engine/input/CCKeypadDispatcher.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCScriptSupport.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// --- CCLayer ---------------------------------------------------------------------------------

CCLayer::CCLayer()
    : m_bTouchEnabled(false),
      m_bAccelerometerEnabled(false),
      m_bKeypadEnabled(false),
      m_pScriptTouchHandlerEntry(nullptr),
      m_pScriptKeypadHandlerEntry(nullptr),
      m_pScriptAccelerateHandlerEntry(nullptr),
      m_nTouchPriority(0),
      m_eTouchMode(kCCTouchesAllAtOnce) {
    // The layer's position is not offset by its anchor point, so the centred anchor does not shift
    // where the layer is placed.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

// Releases any script handler entries the layer still retains; each unregister does nothing when
// its entry is already null.
CCLayer::~CCLayer() {
    unregisterScriptTouchHandler();
    unregisterScriptKeypadHandler();
    unregisterScriptAccelerateHandler();
}

// The layer takes the director's window size in points, which creates the director on first use.
// The keypad flag is not reset here, unlike the touch and accelerometer flags.
bool CCLayer::init() {
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

CCLayer* CCLayer::create() {
    auto* layer = new CCLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CCLayer::scriptedEvents() const {
    return m_eScriptType != kScriptTypeNone && ccInstalledScriptEngine() != nullptr;
}

// Without a touch dispatcher (headless) nothing is registered. A script touch handler overrides
// the layer's own mode and priority: multi-touch registers as a standard delegate at priority 0,
// otherwise as a targeted delegate with the entry's priority and swallowing. Without a script
// handler, all-at-once mode registers a standard delegate; any other mode registers a targeted one
// at m_nTouchPriority that always swallows.
void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    if (m_pScriptTouchHandlerEntry != nullptr) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
        }
        return;
    }
    if (m_eTouchMode == kCCTouchesAllAtOnce) {
        dispatcher->addStandardDelegate(this, 0);
    } else {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

// Any previous entry is released first. The new entry is retained until it is unregistered or the
// layer is destroyed. Registering does not touch the dispatcher; the entry only takes effect at
// the next registerWithTouchDispatcher, in onEnter or when touch is enabled again.
void CCLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches) {
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry = CCTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    m_pScriptTouchHandlerEntry->retain();
}

void CCLayer::unregisterScriptTouchHandler() {
    if (m_pScriptTouchHandlerEntry != nullptr) {
        m_pScriptTouchHandlerEntry->release();
        m_pScriptTouchHandlerEntry = nullptr;
    }
}

void CCLayer::registerScriptKeypadHandler(int handler) {
    unregisterScriptKeypadHandler();
    m_pScriptKeypadHandlerEntry = CCScriptHandlerEntry::create(handler);
    m_pScriptKeypadHandlerEntry->retain();
}

void CCLayer::unregisterScriptKeypadHandler() {
    if (m_pScriptKeypadHandlerEntry != nullptr) {
        m_pScriptKeypadHandlerEntry->release();
        m_pScriptKeypadHandlerEntry = nullptr;
    }
}

void CCLayer::registerScriptAccelerateHandler(int handler) {
    unregisterScriptAccelerateHandler();
    m_pScriptAccelerateHandlerEntry = CCScriptHandlerEntry::create(handler);
    m_pScriptAccelerateHandlerEntry->retain();
}

void CCLayer::unregisterScriptAccelerateHandler() {
    if (m_pScriptAccelerateHandlerEntry != nullptr) {
        m_pScriptAccelerateHandlerEntry->release();
        m_pScriptAccelerateHandlerEntry = nullptr;
    }
}

bool CCLayer::isTouchEnabled() { return m_bTouchEnabled; }

// While the layer is not running only the flag changes, and onEnter does the registration later.
void CCLayer::setTouchEnabled(bool enabled) {
    if (m_bTouchEnabled == enabled) {
        return;
    }
    m_bTouchEnabled = enabled;
    if (m_bRunning) {
        if (enabled) {
            registerWithTouchDispatcher();
        } else if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
            dispatcher->removeDelegate(this);
        }
    }
}

// Toggling touch off and on makes the dispatcher see the new mode. The toggle reaches the
// dispatcher only while the layer is running, because setTouchEnabled checks m_bRunning.
void CCLayer::setTouchMode(ccTouchesMode mode) {
    if (m_eTouchMode == mode) {
        return;
    }
    m_eTouchMode = mode;
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchMode() { return m_eTouchMode; }

// Re-registers in the same way as setTouchMode, so a targeted delegate is re-added at the new
// priority.
void CCLayer::setTouchPriority(int priority) {
    if (m_nTouchPriority == priority) {
        return;
    }
    m_nTouchPriority = priority;
    if (m_bTouchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int CCLayer::getTouchPriority() { return m_nTouchPriority; }

bool CCLayer::isAccelerometerEnabled() { return m_bAccelerometerEnabled; }

// Passing null detaches the layer. Nothing happens when there is no accelerometer or when the seam
// entry is empty.
void CCLayer::setAccelerometerDelegate(CCAccelerometerDelegate* delegate) {
    CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer();
    const CCAccelerometerSeam& seam = ccEngineSeams().accelerometer;
    if (accelerometer != nullptr && seam.setDelegate) {
        seam.setDelegate(accelerometer, delegate);
    }
}

// While not running only the flag changes; onEnter and onEnterTransitionDidFinish attach the
// delegate later.
void CCLayer::setAccelerometerEnabled(bool enabled) {
    if (enabled == m_bAccelerometerEnabled) {
        return;
    }
    m_bAccelerometerEnabled = enabled;
    if (m_bRunning) {
        setAccelerometerDelegate(enabled ? this : nullptr);
    }
}

// The interval is applied only while enabled and running. Otherwise it is dropped rather than
// stored, so it must be set again after the layer enters.
void CCLayer::setAccelerometerInterval(double interval) {
    if (m_bAccelerometerEnabled && m_bRunning) {
        CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer();
        const CCAccelerometerSeam& seam = ccEngineSeams().accelerometer;
        if (accelerometer != nullptr && seam.setAccelerometerInterval) {
            seam.setAccelerometerInterval(accelerometer, interval);
        }
    }
}

bool CCLayer::isKeypadEnabled() { return m_bKeypadEnabled; }

// As with touch, the keypad dispatcher is only changed while the layer is running; onEnter and
// onExit handle the rest.
void CCLayer::setKeypadEnabled(bool enabled) {
    if (enabled == m_bKeypadEnabled) {
        return;
    }
    m_bKeypadEnabled = enabled;
    if (m_bRunning) {
        if (CCKeypadDispatcher* dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher()) {
            if (enabled) {
                dispatcher->addDelegate(this);
            } else {
                dispatcher->removeDelegate(this);
            }
        }
    }
}

// Touch is registered before CCNode::onEnter; the accelerometer and keypad are connected after it.
// onExit removes all three before CCNode::onExit.
void CCLayer::onEnter() {
    if (m_bTouchEnabled) {
        registerWithTouchDispatcher();
    }
    CCNode::onEnter();
    if (m_bAccelerometerEnabled) {
        setAccelerometerDelegate(this);
    }
    if (m_bKeypadEnabled) {
        if (CCKeypadDispatcher* dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher()) {
            dispatcher->addDelegate(this);
        }
    }
}

void CCLayer::onExit() {
    CCDirector* director = CCDirector::sharedDirector();
    if (m_bTouchEnabled && director->getTouchDispatcher() != nullptr) {
        director->getTouchDispatcher()->removeDelegate(this);
    }
    if (m_bAccelerometerEnabled) {
        setAccelerometerDelegate(nullptr);
    }
    if (m_bKeypadEnabled && director->getKeypadDispatcher() != nullptr) {
        director->getKeypadDispatcher()->removeDelegate(this);
    }
    CCNode::onExit();
}

// Sets the accelerometer delegate again once a transition into the scene has finished, on top of
// the call made in onEnter.
void CCLayer::onEnterTransitionDidFinish() {
    if (m_bAccelerometerEnabled) {
        setAccelerometerDelegate(this);
    }
    CCNode::onEnterTransitionDidFinish();
}

// Without a script engine the layer claims every touch that begins. With one, the script's
// non-zero result claims it.
bool CCLayer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (scriptedEvents()) {
        return ccInstalledScriptEngine()->executeLayerTouchEvent(this, kCCTouchBegan, touch) != 0;
    }
    return true;
}

void CCLayer::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchEvent(this, kCCTouchMoved, touch);
    }
}

void CCLayer::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchEvent(this, kCCTouchEnded, touch);
    }
}

void CCLayer::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchEvent(this, kCCTouchCancelled, touch);
    }
}

void CCLayer::ccTouchesBegan(CCSet* touches, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchesEvent(this, kCCTouchBegan, touches);
    }
}

void CCLayer::ccTouchesMoved(CCSet* touches, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchesEvent(this, kCCTouchMoved, touches);
    }
}

void CCLayer::ccTouchesEnded(CCSet* touches, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchesEvent(this, kCCTouchEnded, touches);
    }
}

void CCLayer::ccTouchesCancelled(CCSet* touches, CCEvent* event) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeLayerTouchesEvent(this, kCCTouchCancelled, touches);
    }
}

void CCLayer::didAccelerate(CCAcceleration* accelerationValue) {
    if (scriptedEvents()) {
        ccInstalledScriptEngine()->executeAccelerometerEvent(this, accelerationValue);
    }
}

// The back key reaches the engine when a keypad handler is registered or the layer is scripted in
// JavaScript. The menu key below needs a registered handler.
void CCLayer::keyBackClicked() {
    CCScriptEngineProtocol* engine = ccInstalledScriptEngine();
    if (engine != nullptr && (m_pScriptKeypadHandlerEntry != nullptr || m_eScriptType == kScriptTypeJavascript)) {
        engine->executeLayerKeypadEvent(this, kTypeBackClicked);
    }
}

void CCLayer::keyMenuClicked() {
    CCScriptEngineProtocol* engine = ccInstalledScriptEngine();
    if (engine != nullptr && m_pScriptKeypadHandlerEntry != nullptr) {
        engine->executeLayerKeypadEvent(this, kTypeMenuClicked);
    }
}

// --- CCLayerRGBA -----------------------------------------------------------------------------

CCLayerRGBA::CCLayerRGBA() = default;

CCLayerRGBA::~CCLayerRGBA() = default;

// Colour and opacity are reset only after the base init has succeeded.
bool CCLayerRGBA::init() {
    if (!CCLayer::init()) {
        return false;
    }
    resetColorAndOpacity();
    return true;
}

CCLayerRGBA* CCLayerRGBA::create() {
    auto* layer = new CCLayerRGBA();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// --- CCLayerColor ----------------------------------------------------------------------------

CCLayerColor::CCLayerColor()
    : m_pSquareVertices{}, m_pSquareColors{}, m_tBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA} {}

CCLayerColor::~CCLayerColor() = default;

CCLayerColor* CCLayerColor::create() {
    auto* layer = new CCLayerColor();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color) {
    auto* layer = new CCLayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, float width, float height) {
    auto* layer = new CCLayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A transparent black layer the size of the window.
bool CCLayerColor::init() { return initWithColor(ccc4(0, 0, 0, 0)); }

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

// Replaces the constructor's ONE / ONE_MINUS_SRC_ALPHA blend with SRC_ALPHA / ONE_MINUS_SRC_ALPHA.
// The real and displayed colours both start as the given colour, with its alpha as the opacity.
// Vertices are zeroed so that setContentSize only needs to fill the far edges. The shader is set
// only when the graphics seam provides programs.
bool CCLayerColor::initWithColor(const ccColor4B& color, float width, float height) {
    CCLayer::init();
    m_tBlendFunc = ccBlendFunc{CC_GL_SRC_ALPHA, CC_GL_ONE_MINUS_SRC_ALPHA};
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    for (ccVertex2F& vertex : m_pSquareVertices) {
        vertex = ccVertex2F{0.0f, 0.0f};
    }
    updateColor();
    setContentSize(CCSize(width, height));
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    if (graphics.programForKey) {
        setShaderProgram(graphics.programForKey("ShaderPositionColor"));
    }
    return true;
}

// Corner layout for a triangle strip: 0 is (0,0), 1 is (w,0), 2 is (0,h), 3 is (w,h). For example,
// 100x50 gives (0,0), (100,0), (0,50), (100,50). Vertex 0 keeps the zeros set by initWithColor.
void CCLayerColor::setContentSize(const CCSize& size) {
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(float w, float h) { setContentSize(CCSize(w, h)); }
void CCLayerColor::changeWidth(float w) { setContentSize(CCSize(w, m_obContentSize.height)); }
void CCLayerColor::changeHeight(float h) { setContentSize(CCSize(m_obContentSize.width, h)); }

// Converts the displayed bytes to 0..1 floats and applies them to all four corners. For example,
// colour (255,128,0) with opacity 51 becomes (1.0, about 0.502, 0, 0.2).
void CCLayerColor::updateColor() {
    for (ccColor4F& corner : m_pSquareColors) {
        corner.r = _displayedColor.r / 255.0f;
        corner.g = _displayedColor.g / 255.0f;
        corner.b = _displayedColor.b / 255.0f;
        corner.a = _displayedOpacity / 255.0f;
    }
}

// A draw call is counted for the statistics only when the seam actually draws.
void CCLayerColor::draw() {
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    if (graphics.drawLayerColor) {
        graphics.drawLayerColor(this);
        g_uNumberOfDraws++;
    }
}

// The corner colours are cached, so they are rebuilt after every colour or opacity change. Through
// the virtual call, a gradient rebuilds its blend here.
void CCLayerColor::setColor(const ccColor3B& color) {
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(uint8_t opacity) {
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

// --- CCLayerGradient -------------------------------------------------------------------------

CCLayerGradient::CCLayerGradient()
    : m_endColor(ccBLACK),
      m_cStartOpacity(255),
      m_cEndOpacity(255),
      m_AlongVector(0.0f, -1.0f),
      m_bCompressedInterpolation(true) {}

CCLayerGradient::~CCLayerGradient() = default;

CCLayerGradient* CCLayerGradient::create() {
    auto* layer = new CCLayerGradient();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end) {
    return create(start, end, CCPoint(0.0f, -1.0f));
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v) {
    auto* layer = new CCLayerGradient();
    if (!layer->initWithColor(start, end, v)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Defaults to opaque black at both ends.
bool CCLayerGradient::init() { return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255)); }

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end) {
    return initWithColor(start, end, CCPoint(0.0f, -1.0f));
}

// The gradient fields are set before the base init because that init calls updateColor, which
// reaches the gradient's version. The start colour goes in fully opaque. Its alpha is kept in
// m_cStartOpacity, so the layer's own opacity starts at 255 and only scales both ends.
bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v) {
    m_endColor = ccc3(end.r, end.g, end.b);
    m_cEndOpacity = end.a;
    m_cStartOpacity = start.a;
    m_AlongVector = v;
    m_bCompressedInterpolation = true;
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255));
}

// If the vector has zero length, the flat colour from the base class stays. Each corner gets t =
// (c ± u.x ± u.y) / 2c, where t = 1 is the start colour and t = 0 the end colour. Compression
// scales u so that |u.x| + |u.y| = √2, which makes the extreme corners reach exactly 0 and 1. For
// example, with (0,-1) compressed, u = (0,-1.414): corners 0 and 1 (bottom) get t = 0 and corners
// 2 and 3 (top) get t = 1. Uncompressed, the values are about 0.146 and 0.854.
void CCLayerGradient::updateColor() {
    CCLayerColor::updateColor();

    const float h = m_AlongVector.getLength();
    if (h == 0.0f) {
        return;
    }
    const float c = std::sqrt(2.0f);
    CCPoint u(m_AlongVector.x / h, m_AlongVector.y / h);
    if (m_bCompressedInterpolation) {
        const float h2 = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (h2 * c);
    }

    // Each end's alpha is its own opacity scaled by the layer's displayed opacity. For example,
    // start opacity 255 with displayed opacity 128 gives about 0.502.
    const float opacityf = _displayedOpacity / 255.0f;
    const ccColor4F S{_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                      m_cStartOpacity * opacityf / 255.0f};
    const ccColor4F E{m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                      m_cEndOpacity * opacityf / 255.0f};
    auto mix = [&S, &E](float t) {
        return ccColor4F{E.r + (S.r - E.r) * t, E.g + (S.g - E.g) * t, E.b + (S.b - E.b) * t, E.a + (S.a - E.a) * t};
    };
    m_pSquareColors[0] = mix((c + u.x + u.y) / (2.0f * c));
    m_pSquareColors[1] = mix((c - u.x + u.y) / (2.0f * c));
    m_pSquareColors[2] = mix((c + u.x - u.y) / (2.0f * c));
    m_pSquareColors[3] = mix((c - u.x - u.y) / (2.0f * c));
}

// The start colour is the layer's real colour. Setting it goes through setColor, which recomputes
// the gradient.
const ccColor3B& CCLayerGradient::getStartColor() { return _realColor; }
void CCLayerGradient::setStartColor(const ccColor3B& color) { setColor(color); }

const ccColor3B& CCLayerGradient::getEndColor() { return m_endColor; }

// Each gradient setter recomputes all four corner colours at once.
void CCLayerGradient::setEndColor(const ccColor3B& color) {
    m_endColor = color;
    updateColor();
}

uint8_t CCLayerGradient::getStartOpacity() { return m_cStartOpacity; }

void CCLayerGradient::setStartOpacity(uint8_t opacity) {
    m_cStartOpacity = opacity;
    updateColor();
}

uint8_t CCLayerGradient::getEndOpacity() { return m_cEndOpacity; }

void CCLayerGradient::setEndOpacity(uint8_t opacity) {
    m_cEndOpacity = opacity;
    updateColor();
}

const CCPoint& CCLayerGradient::getVector() { return m_AlongVector; }

void CCLayerGradient::setVector(const CCPoint& vector) {
    m_AlongVector = vector;
    updateColor();
}

bool CCLayerGradient::isCompressedInterpolation() { return m_bCompressedInterpolation; }

void CCLayerGradient::setCompressedInterpolation(bool compressedInterpolation) {
    m_bCompressedInterpolation = compressedInterpolation;
    updateColor();
}

// --- CCLayerMultiplex ------------------------------------------------------------------------

CCLayerMultiplex::CCLayerMultiplex() : m_nEnabledLayer(0) {}

// Releases every layer the multiplex retained.
CCLayerMultiplex::~CCLayerMultiplex() { clearLayers(); }

// Null slots are layers that switchToAndReleaseMe has already given up, so they are skipped.
void CCLayerMultiplex::clearLayers() {
    for (CCLayer* layer : m_layers) {
        if (layer != nullptr) {
            layer->release();
        }
    }
    m_layers.clear();
}

CCLayerMultiplex* CCLayerMultiplex::create() {
    auto* multiplex = new CCLayerMultiplex();
    // Creates an empty multiplex with no child. switchTo is refused until addLayer supplies
    // layers.
    if (!multiplex->CCLayer::init()) {
        delete multiplex;
        return nullptr;
    }
    multiplex->autorelease();
    return multiplex;
}

// The argument list must end with a null layer; createWithLayer below passes that terminator
// itself.
CCLayerMultiplex* CCLayerMultiplex::create(CCLayer* layer, ...) {
    va_list args;
    va_start(args, layer);
    auto* multiplex = new CCLayerMultiplex();
    const bool ok = multiplex->initWithLayers(layer, args);
    va_end(args);
    if (!ok) {
        delete multiplex;
        return nullptr;
    }
    multiplex->autorelease();
    return multiplex;
}

CCLayerMultiplex* CCLayerMultiplex::createWithLayer(CCLayer* layer) { return create(layer, nullptr); }

CCLayerMultiplex* CCLayerMultiplex::createWithArray(CCArray* arrayOfLayers) {
    auto* multiplex = new CCLayerMultiplex();
    if (!multiplex->initWithArray(arrayOfLayers)) {
        delete multiplex;
        return nullptr;
    }
    multiplex->autorelease();
    return multiplex;
}

// Fails when the first layer is null. Each listed layer is retained once and the first one becomes
// the visible child. The reserve is only a capacity hint.
bool CCLayerMultiplex::initWithLayers(CCLayer* layer, va_list layers) {
    if (!CCLayer::init()) {
        return false;
    }
    if (layer == nullptr) {
        CCLog("q2d: CCLayerMultiplex: needs at least one layer");
        return false;
    }
    clearLayers();
    m_layers.reserve(5);
    for (CCLayer* next = layer; next != nullptr; next = va_arg(layers, CCLayer*)) {
        next->retain();
        m_layers.push_back(next);
    }
    m_nEnabledLayer = 0;
    addChild(m_layers[0]);
    return true;
}

// Entries that are not layers are logged and skipped. Init fails if none remain.
bool CCLayerMultiplex::initWithArray(CCArray* arrayOfLayers) {
    if (!CCLayer::init()) {
        return false;
    }
    if (arrayOfLayers == nullptr || arrayOfLayers->count() == 0) {
        CCLog("q2d: CCLayerMultiplex: needs at least one layer");
        return false;
    }
    clearLayers();
    m_layers.reserve(arrayOfLayers->count());
    CCObject* object = nullptr;
    CCARRAY_FOREACH(arrayOfLayers, object) {
        auto* layer = dynamic_cast<CCLayer*>(object);
        if (layer == nullptr) {
            CCLog("q2d: CCLayerMultiplex: skipping an entry that is not a layer");
            continue;
        }
        layer->retain();
        m_layers.push_back(layer);
    }
    if (m_layers.empty()) {
        return false;
    }
    m_nEnabledLayer = 0;
    addChild(m_layers[0]);
    return true;
}

// The layer is only retained and appended; it stays hidden until switchTo selects its index.
void CCLayerMultiplex::addLayer(CCLayer* layer) {
    if (layer == nullptr) {
        CCLog("q2d: CCLayerMultiplex::addLayer: the layer is null");
        return;
    }
    layer->retain();
    m_layers.push_back(layer);
}

// Refuses an index past the end, or a slot that was given up.
bool CCLayerMultiplex::canSwitchTo(unsigned int n) const {
    if (n >= m_layers.size()) {
        CCLog("q2d: CCLayerMultiplex: no layer %u (there are %u)", n, static_cast<unsigned int>(m_layers.size()));
        return false;
    }
    if (m_layers[n] == nullptr) {
        CCLog("q2d: CCLayerMultiplex: layer %u was given up", n);
        return false;
    }
    return true;
}

// The current layer, when there is one, is removed with cleanup and stays retained in the list.
// Switching to the current index removes the layer and adds it again.
void CCLayerMultiplex::switchTo(unsigned int n) {
    if (!canSwitchTo(n)) {
        return;
    }
    if (CCLayer* current = getLayerAt(m_nEnabledLayer)) {
        removeChild(current, true);
    }
    m_nEnabledLayer = n;
    addChild(m_layers[n]);
}

// The current layer is removed, its slot is nulled and the multiplex's retain is released, so
// canSwitchTo refuses that index from then on. Switching to the same index is refused, because
// that would release the very layer about to be added.
void CCLayerMultiplex::switchToAndReleaseMe(unsigned int n) {
    if (!canSwitchTo(n)) {
        return;
    }
    if (n == m_nEnabledLayer) {
        CCLog("q2d: CCLayerMultiplex: layer %u cannot replace itself", n);
        return;
    }
    if (CCLayer* current = getLayerAt(m_nEnabledLayer)) {
        removeChild(current, true);
        m_layers[m_nEnabledLayer] = nullptr;
        current->release();
    }
    m_nEnabledLayer = n;
    addChild(m_layers[n]);
}

}  // namespace q2d
