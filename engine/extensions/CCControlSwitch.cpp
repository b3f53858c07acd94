/*
 * Implements the switch in two layers. CCControlSwitchSprite holds the on, off and thumb sprites
 * and the optional labels, and on each layout draws the on/off strip, shifted by the slider x
 * position, into a render texture that it then shows through a shader cutting it to the mask's
 * alpha. CCControlSwitch owns that sprite, turns touches into slider positions and sets the on
 * state. Slider positions run from the negative off position up to the on position 0;
 * setSliderXPosition clamps to that range and lays the strip out again. Animated changes run an
 * action tween whose callback is setTweenValue.
 */
#include "engine/extensions/CCControlSwitch.h"

#include <GL/glew.h>

#include <cstddef>

#include "engine/input/CCTouch.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "engine/rendering/ccShaders.h"

namespace q2d {
namespace extension {

// Both samplers read the same v_texCoord, so the mask must line up with the drawn strip pixel for
// pixel; v_fragmentColor then multiplies the result.
const char* const ccExSwitchMask_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;

void main()
{
    vec4 texColor = texture2D(u_texture, v_texCoord);
    vec4 maskColor = texture2D(u_mask, v_texCoord);
    vec4 finalColor = vec4(texColor.r, texColor.g, texColor.b, maskColor.a * texColor.a);
    gl_FragColor = v_fragmentColor * finalColor;
}
)";

namespace {
constexpr ccColor3B kThumbTouched{166, 166, 166};
constexpr float kSlideDuration = 0.2f;

// Retains the new object before releasing the old one and does nothing when both are the same.
template <class T>
void retainInto(T*& field, T* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}
}  // namespace

// --- the picture ---------------------------------------------------------------------------

CCControlSwitchSprite::~CCControlSwitchSprite() {
    // Releases every reference the setters took, the mask texture included.
    retainInto<CCSprite>(m_pOnSprite, nullptr);
    retainInto<CCSprite>(m_pOffSprite, nullptr);
    retainInto<CCSprite>(m_ThumbSprite, nullptr);
    retainInto<CCLabelTTF>(m_pOnLabel, nullptr);
    retainInto<CCLabelTTF>(m_pOffLabel, nullptr);
    retainInto<CCTexture2D>(m_pMaskTexture, nullptr);
}

void CCControlSwitchSprite::setMaskTexture(CCTexture2D* texture) { retainInto(m_pMaskTexture, texture); }
void CCControlSwitchSprite::setOnSprite(CCSprite* sprite) { retainInto(m_pOnSprite, sprite); }
void CCControlSwitchSprite::setOffSprite(CCSprite* sprite) { retainInto(m_pOffSprite, sprite); }
void CCControlSwitchSprite::setThumbSprite(CCSprite* sprite) { retainInto(m_ThumbSprite, sprite); }
void CCControlSwitchSprite::setOnLabel(CCLabelTTF* label) { retainInto(m_pOnLabel, label); }
void CCControlSwitchSprite::setOffLabel(CCLabelTTF* label) { retainInto(m_pOffLabel, label); }

bool CCControlSwitchSprite::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                               CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel) {
    // All four images are required, while the labels are optional and every later use checks them
    // for null.
    if (maskSprite == nullptr || onSprite == nullptr || offSprite == nullptr || thumbSprite == nullptr) {
        CCLogError("CCControlSwitch: needs a mask, an on, an off and a thumb image");
        return false;
    }
    // The sprite starts with the mask's texture so its quad matches the mask; needsLayout later
    // swaps in the drawn strip.
    if (!CCSprite::initWithTexture(maskSprite->getTexture())) return false;

    m_fOnPosition = 0;
    // The off position is minus the on width plus half the thumb width, so an 80-wide on image and
    // a 30-wide thumb give -80 + 15 = -65 and a travel of 65 between the states. Starting at the
    // on position means a new switch shows on.
    m_fOffPosition = -onSprite->getContentSize().width + thumbSprite->getContentSize().width / 2;
    m_fSliderXPosition = m_fOnPosition;

    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);
    // The thumb is the only real child; the on, off and label nodes are only visited into the
    // render texture.
    addChild(m_ThumbSprite);
    setMaskTexture(maskSprite->getTexture());

    // The program pairs the standard position, texture and colour vertex shader with the mask
    // fragment shader.
    auto* program = new CCGLProgram();
    program->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccExSwitchMask_frag);
    setShaderProgram(program);
    program->release();  // the sprite keeps the only reference
    // Attributes are bound before link, because attribute locations are fixed when the program
    // links; the uniform locations are looked up after it.
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    program->link();
    program->updateUniforms();
    // Kept for draw, which binds the strip to texture unit 0 and the mask to unit 1.
    m_uTextureLocation = program->getUniformLocationForName("u_texture");
    m_uMaskLocation = program->getUniformLocationForName("u_mask");

    // The switch takes the mask's size, whatever the sizes of the on and off images.
    setContentSize(m_pMaskTexture->getContentSize());
    needsLayout();
    return true;
}

// Replaces the usual sprite draw so that two textures can be bound, and draws nothing if the
// program or either texture is missing. The vertices come from the sprite's own quad, read from
// client memory with the interleaved stride and drawn as a four-vertex triangle strip.
void CCControlSwitchSprite::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr || m_pobTexture == nullptr || m_pMaskTexture == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccGLBlendResetToCache();

    ccGLBindTexture2DN(0, m_pobTexture->getName());
    ccGL().Uniform1i(m_uTextureLocation, 0);
    ccGLBindTexture2DN(1, m_pMaskTexture->getName());
    ccGL().Uniform1i(m_uMaskLocation, 1);

    constexpr int stride = sizeof(ccV3F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(&m_sQuad);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV3F_C4B_T2F, vertices));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV3F_C4B_T2F, texCoords));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               base + offsetof(ccV3F_C4B_T2F, colors));
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Leaves texture unit 0 active for whatever draws next.
    ccGLActiveTexture(GL_TEXTURE0);
}

// Returns silently until all three sprites and the mask are set.
void CCControlSwitchSprite::needsLayout() {
    if (m_pOnSprite == nullptr || m_pOffSprite == nullptr || m_ThumbSprite == nullptr || m_pMaskTexture == nullptr) {
        return;
    }
    const CCSize on = m_pOnSprite->getContentSize();
    const CCSize off = m_pOffSprite->getContentSize();
    const CCSize mask = m_pMaskTexture->getContentSize();
    // Positions are in strip space and shift with the slider x. At the on position 0 the on image
    // fills 0 to 80 and the thumb sits at x 80; at the off position -65 the thumb is at 80 - 65 =
    // 15, half of its 30 width, and the off image has slid into view.
    m_pOnSprite->setPosition(CCPoint(on.width / 2 + m_fSliderXPosition, on.height / 2));
    m_pOffSprite->setPosition(CCPoint(on.width + off.width / 2 + m_fSliderXPosition, off.height / 2));
    m_ThumbSprite->setPosition(CCPoint(on.width + m_fSliderXPosition, mask.height / 2));
    const float thumbWidth = m_ThumbSprite->getContentSize().width;
    if (m_pOnLabel != nullptr) {
        // Each label is nudged a sixth of the thumb width away from the thumb: the on label to the
        // left, the off label to the right.
        m_pOnLabel->setPosition(CCPoint(m_pOnSprite->getPosition().x - thumbWidth / 6, on.height / 2));
    }
    if (m_pOffLabel != nullptr) {
        m_pOffLabel->setPosition(CCPoint(m_pOffSprite->getPosition().x + thumbWidth / 6, off.height / 2));
    }

    // A new render texture the size of the mask is made on every layout, and so on every slider
    // move, and anything drawn beyond that size is cut off.
    CCRenderTexture* strip = CCRenderTexture::create(int(mask.width), int(mask.height));
    if (strip == nullptr) {
        CCLogError("CCControlSwitch: no render texture for the picture");
        return;
    }
    // The thumb is left out of the strip; as a child it is drawn on its own, outside the mask
    // shader.
    strip->begin();
    m_pOnSprite->visit();
    m_pOffSprite->visit();
    if (m_pOnLabel != nullptr) m_pOnLabel->visit();
    if (m_pOffLabel != nullptr) m_pOffLabel->visit();
    strip->end();
    // The render texture's image is upside down relative to the sprite, hence the flip after
    // switching textures.
    setTexture(strip->getSprite()->getTexture());
    setFlipY(true);
}

// Clamps to the range from the off position to the on position, so with off at -65 a drag to -100
// stops at -65 and one to 10 stops at 0.
void CCControlSwitchSprite::setSliderXPosition(float sliderXPosition) {
    if (sliderXPosition <= m_fOffPosition) {
        sliderXPosition = m_fOffPosition;
    } else if (sliderXPosition >= m_fOnPosition) {
        sliderXPosition = m_fOnPosition;
    }
    m_fSliderXPosition = sliderXPosition;
    needsLayout();
}

float CCControlSwitchSprite::onSideWidth() { return m_pOnSprite->getContentSize().width; }
float CCControlSwitchSprite::offSideWidth() { return m_pOffSprite->getContentSize().width; }

// The key is only logged, so the tween drives the slider whatever key it carries.
void CCControlSwitchSprite::setTweenValue(float value, const char* key) {
    CCLog("key = %s, value = %f", key != nullptr ? key : "", double(value));
    setSliderXPosition(value);
}

// --- the control ---------------------------------------------------------------------------

CCControlSwitch::~CCControlSwitch() {
    // Releases the reference taken by new in init; the sprite was also added as a child.
    if (m_pSwitchSprite != nullptr) m_pSwitchSprite->release();
}

CCControlSwitch* CCControlSwitch::create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite) {
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

CCControlSwitch* CCControlSwitch::create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel) {
    auto* control = new CCControlSwitch();
    if (!control->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool CCControlSwitch::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite) {
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool CCControlSwitch::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel) {
    // If the inner sprite fails to init, m_pSwitchSprite stays set, and this destructor releases
    // it when create deletes the control.
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    m_bOn = true;
    m_pSwitchSprite = new CCControlSwitchSprite();
    if (!m_pSwitchSprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        // Without its images there is no picture to draw or lay out.
        return false;
    }
    // Centring the sprite in a control of the same size makes control-local and sprite-local x
    // share an origin, which touchFinished relies on when it compares x with half the width.
    m_pSwitchSprite->setPosition(
        CCPoint(m_pSwitchSprite->getContentSize().width / 2, m_pSwitchSprite->getContentSize().height / 2));
    addChild(m_pSwitchSprite);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(m_pSwitchSprite->getContentSize());
    return true;
}

void CCControlSwitch::setOn(bool isOn) { setOn(isOn, false); }

// m_bOn changes at once even when animated, and value-changed is sent immediately, before any
// tween ends.
void CCControlSwitch::setOn(bool isOn, bool animated) {
    m_bOn = isOn;
    const float target = m_bOn ? m_pSwitchSprite->getOnPosition() : m_pSwitchSprite->getOffPosition();
    if (animated) {
        m_pSwitchSprite->runAction(
            CCActionTween::create(kSlideDuration, "sliderXPosition", m_pSwitchSprite->getSliderXPosition(), target));
    } else {
        m_pSwitchSprite->setSliderXPosition(target);
    }
    sendActionsForControlEvents(CCControlEventValueChanged);
}

// Only sets the flag and the opacity: half for disabled, full for enabled; CCControl::setEnabled
// is not called.
void CCControlSwitch::setEnabled(bool enabled) {
    m_bEnabled = enabled;
    if (m_pSwitchSprite != nullptr) m_pSwitchSprite->setOpacity(enabled ? 255 : 128);
}

CCPoint CCControlSwitch::locationFromTouch(CCTouch* touch) { return convertToNodeSpace(touch->getLocation()); }

bool CCControlSwitch::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    m_bMoved = false;
    const CCPoint location = locationFromTouch(touch);
    // Keeps the offset between the finger and the slider so a drag preserves it: with the slider
    // at 0 and a touch at x 50 the offset is 50, and moving to x 20 puts the slider at -30.
    m_fInitialTouchXPosition = location.x - m_pSwitchSprite->getSliderXPosition();
    m_pSwitchSprite->getThumbSprite()->setColor(kThumbTouched);
    m_pSwitchSprite->needsLayout();
    return true;
}

// Any move counts as a drag, however small, so the release then snaps to a side instead of
// toggling.
void CCControlSwitch::ccTouchMoved(CCTouch* touch, CCEvent*) {
    const CCPoint location = locationFromTouch(touch);
    m_bMoved = true;
    m_pSwitchSprite->setSliderXPosition(location.x - m_fInitialTouchXPosition);
}

// After a drag, letting go left of the middle turns the switch off and at or right of the middle
// turns it on; after a tap the state flips. Both cases animate and send value-changed.
void CCControlSwitch::touchFinished(CCTouch* touch) {
    const CCPoint location = locationFromTouch(touch);
    m_pSwitchSprite->getThumbSprite()->setColor(ccWHITE);
    if (hasMoved()) {
        setOn(!(location.x < m_pSwitchSprite->getContentSize().width / 2), true);
    } else {
        setOn(!m_bOn, true);
    }
}

void CCControlSwitch::ccTouchEnded(CCTouch* touch, CCEvent*) { touchFinished(touch); }
// A cancelled touch settles the switch like a release, so it never stays mid-slide with a grey
// thumb.
void CCControlSwitch::ccTouchCancelled(CCTouch* touch, CCEvent*) { touchFinished(touch); }

}  // namespace extension
}  // namespace q2d
