/*
 * Builds the push button on top of the control base. Four dictionaries keyed by control state hold
 * a title string, a title colour, a label node and a nine-slice background, and each lookup falls
 * back to the normal state's entry. Every per-state label and background is added as a hidden
 * child. needsLayout picks the current state's pair, hides the previous pair, writes the title and
 * colour into the label, sizes the background and resizes the button around both. Touch callbacks
 * drive the pushed and highlighted flags and send the matching control events, and each highlight
 * change also runs a short scale action.
 */
#include "engine/extensions/CCControlButton.h"

#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/extensions/CCScale9Sprite.h"
#include "engine/nodes/labels/CCLabelBMFont.h"
#include "engine/nodes/labels/CCLabelProtocol.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/platform/CCCommon.h"

namespace q2d {
namespace extension {

namespace {
// Stores value in a retained field. Retaining the new object before releasing the old one keeps it
// alive even when the old one is its only other owner. Assigning the object already held returns
// early, so its count stays unchanged.
template <class T>
void retainInto(T*& field, T* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}
}  // namespace

CCControlButton::CCControlButton() = default;

// Each of these pointers is stored through retainInto, so each non-null one holds a reference
// taken by the button.
CCControlButton::~CCControlButton() {
    for (CCObject* object : {static_cast<CCObject*>(m_currentTitle), static_cast<CCObject*>(m_titleLabel),
                             static_cast<CCObject*>(m_backgroundSprite), static_cast<CCObject*>(m_titleDispatchTable),
                             static_cast<CCObject*>(m_titleColorDispatchTable),
                             static_cast<CCObject*>(m_titleLabelDispatchTable),
                             static_cast<CCObject*>(m_backgroundSpriteDispatchTable)}) {
        if (object != nullptr) object->release();
    }
}

CCControlButton* CCControlButton::create() {
    auto* button = new CCControlButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

CCControlButton* CCControlButton::create(CCNode* label, CCScale9Sprite* backgroundSprite) {
    auto* button = new CCControlButton();
    button->initWithLabelAndBackgroundSprite(label, backgroundSprite);
    button->autorelease();
    return button;
}

CCControlButton* CCControlButton::create(const char* title, const char* fontName, float fontSize) {
    auto* button = new CCControlButton();
    button->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize);
    button->autorelease();
    return button;
}

CCControlButton* CCControlButton::create(CCScale9Sprite* sprite) {
    auto* button = new CCControlButton();
    button->initWithBackgroundSprite(sprite);
    button->autorelease();
    return button;
}

bool CCControlButton::init() {
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Helvetica", 12), CCScale9Sprite::create());
}

bool CCControlButton::initWithBackgroundSprite(CCScale9Sprite* sprite) {
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Arial", 30), sprite);
}

bool CCControlButton::initWithTitleAndFontNameAndFontSize(const char* title, const char* fontName, float fontSize) {
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create(title, fontName, fontSize), CCScale9Sprite::create());
}

bool CCControlButton::initWithLabelAndBackgroundSprite(CCNode* node, CCScale9Sprite* backgroundSprite) {
    // The base init runs first and calls needsLayout through the flag setters; m_parentInited is
    // still false then, so those calls return at once.
    if (!CCControl::init()) return false;
    auto* label = dynamic_cast<CCLabelProtocol*>(node);
    auto* rgba = dynamic_cast<CCRGBAProtocol*>(node);
    // The label must answer both the label and the colour protocols, because layout writes its
    // string and colour through them.
    if (label == nullptr || rgba == nullptr || backgroundSprite == nullptr) {
        // Refused rather than laid out around a missing piece.
        CCLogError("CCControlButton: needs a label and a background sprite");
        return false;
    }
    // From here on every setter below triggers a full layout, at first with empty tables, which is
    // why needsLayout copes with a missing label or background.
    m_parentInited = true;
    retainInto(m_titleDispatchTable, CCDictionary::create());
    retainInto(m_titleColorDispatchTable, CCDictionary::create());
    retainInto(m_titleLabelDispatchTable, CCDictionary::create());
    retainInto(m_backgroundSpriteDispatchTable, CCDictionary::create());

    setTouchEnabled(true);
    m_isPushed = false;
    m_zoomOnTouchDown = true;
    // The template argument is given explicitly because a bare nullptr could not be deduced as T.
    retainInto<CCString>(m_currentTitle, nullptr);
    setAdjustBackgroundImage(true);
    // A zero preferred size turns background fitting on, so the background follows the title plus
    // the margins.
    setPreferredSize(CCSize(0, 0));
    m_zoomOnTouchDown = true;

    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));

    // The label and background become current before any per-state entry exists; the per-state
    // setters below also add them as hidden children.
    setTitleLabel(node);
    setBackgroundSprite(backgroundSprite);

    setColor(ccWHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    // The label's own string and colour become the normal state's title and colour, which serve as
    // the fallback for every other state.
    setTitleForState(CCString::create(label->getString()), CCControlStateNormal);
    setTitleColorForState(rgba->getColor(), CCControlStateNormal);
    setTitleLabelForState(node, CCControlStateNormal);
    setBackgroundSpriteForState(backgroundSprite, CCControlStateNormal);

    setLabelAnchorPoint(CCPoint(0.5f, 0.5f));
    needsLayout();
    return true;
}

void CCControlButton::setTitleLabel(CCNode* label) { retainInto(m_titleLabel, label); }
void CCControlButton::setBackgroundSprite(CCScale9Sprite* sprite) { retainInto(m_backgroundSprite, sprite); }
void CCControlButton::setTitleDispatchTable(CCDictionary* table) { retainInto(m_titleDispatchTable, table); }
void CCControlButton::setTitleColorDispatchTable(CCDictionary* table) { retainInto(m_titleColorDispatchTable, table); }
void CCControlButton::setTitleLabelDispatchTable(CCDictionary* table) { retainInto(m_titleLabelDispatchTable, table); }
void CCControlButton::setBackgroundSpriteDispatchTable(CCDictionary* table) {
    retainInto(m_backgroundSpriteDispatchTable, table);
}

void CCControlButton::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    needsLayout();
}

void CCControlButton::setSelected(bool selected) {
    CCControl::setSelected(selected);
    needsLayout();
}

void CCControlButton::setHighlighted(bool highlighted) {
    // The state follows the highlight alone, normal when it is cleared. It is set before the base
    // setter, so the base's layout call already uses it.
    m_eState = highlighted ? CCControlStateHighlighted : CCControlStateNormal;
    CCControl::setHighlighted(highlighted);
    // Stopping the running zoom by its tag keeps two scale actions from acting at once; the new
    // one starts from the current scale.
    if (CCAction* zoom = getActionByTag(kZoomActionTag)) stopAction(zoom);
    needsLayout();
    if (m_zoomOnTouchDown) {
        // The button grows to 1.1 only while it is highlighted, enabled and not selected; any
        // other change scales it back to 1.0 over 0.05 seconds.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? 1.1f : 1.0f;
        CCAction* zoomAction = CCScaleTo::create(0.05f, scale);
        zoomAction->setTag(kZoomActionTag);
        runAction(zoomAction);
    }
}

void CCControlButton::setAdjustBackgroundImage(bool adjust) {
    m_doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void CCControlButton::setPreferredSize(CCSize size) {
    // Only the exact size (0, 0) means fit to the title. A size of (0, 50) turns fitting off, and
    // layout then fills the zero width from the title.
    if (size.width == 0 && size.height == 0) {
        m_doesAdjustBackgroundImage = true;
    } else {
        m_doesAdjustBackgroundImage = false;
        if (m_backgroundSpriteDispatchTable != nullptr) {
            // Every stored background, hidden or not, gets the size, so switching state keeps it.
            CCDICT_FOREACH(m_backgroundSpriteDispatchTable, element) {
                static_cast<CCScale9Sprite*>(element->getObject())->setPreferredSize(size);
            }
        }
    }
    m_preferredSize = size;
    needsLayout();
}

void CCControlButton::setLabelAnchorPoint(CCPoint point) {
    m_labelAnchorPoint = point;
    if (m_titleLabel != nullptr) m_titleLabel->setAnchorPoint(point);
}

void CCControlButton::setMargins(int marginH, int marginV) {
    m_marginV = marginV;
    m_marginH = marginH;
    needsLayout();
}

CCString* CCControlButton::getTitleForState(CCControlState state) {
    // Without a table, an empty string comes back. With one, a state lacking a title reads the
    // normal title, which may itself be null.
    if (m_titleDispatchTable == nullptr) return CCString::create("");
    auto* title = static_cast<CCString*>(m_titleDispatchTable->objectForKey(int(state)));
    if (title != nullptr) return title;
    return static_cast<CCString*>(m_titleDispatchTable->objectForKey(int(CCControlStateNormal)));
}

void CCControlButton::setTitleForState(CCString* title, CCControlState state) {
    if (m_titleDispatchTable == nullptr) return;
    // Removing first means a null title just clears the entry, and the state then falls back to
    // the normal title.
    m_titleDispatchTable->removeObjectForKey(int(state));
    if (title != nullptr) m_titleDispatchTable->setObject(title, int(state));
    // Layout is redone only when the edited state is the current one; other states are picked up
    // when the state next changes.
    if (getState() == state) needsLayout();
}

ccColor3B CCControlButton::getTitleColorForState(CCControlState state) {
    if (m_titleColorDispatchTable == nullptr) return ccWHITE;
    auto* colour = static_cast<CCColor3bObject*>(m_titleColorDispatchTable->objectForKey(int(state)));
    if (colour == nullptr) {
        colour = static_cast<CCColor3bObject*>(m_titleColorDispatchTable->objectForKey(int(CCControlStateNormal)));
    }
    // Returns white when neither the state nor normal has a colour.
    return colour != nullptr ? colour->value : ccWHITE;
}

void CCControlButton::setTitleColorForState(ccColor3B color, CCControlState state) {
    if (m_titleColorDispatchTable == nullptr) return;
    m_titleColorDispatchTable->removeObjectForKey(int(state));
    // The colour is wrapped in an autoreleased object so the dictionary can store it.
    auto* colour = new CCColor3bObject(color);
    colour->autorelease();
    m_titleColorDispatchTable->setObject(colour, int(state));
    if (getState() == state) needsLayout();
}

CCNode* CCControlButton::getTitleLabelForState(CCControlState state) {
    if (m_titleLabelDispatchTable == nullptr) return nullptr;
    auto* label = static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(int(state)));
    if (label != nullptr) return label;
    return static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(int(CCControlStateNormal)));
}

void CCControlButton::setTitleLabelForState(CCNode* titleLabel, CCControlState state) {
    if (m_titleLabelDispatchTable == nullptr) return;
    // The old label is retained across removeChild and the table removal so that it stays alive
    // until both are done, then released.
    if (auto* previous = static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(int(state)))) {
        previous->retain();
        removeChild(previous, true);
        m_titleLabelDispatchTable->removeObjectForKey(int(state));
        previous->release();
    }
    if (titleLabel != nullptr) {
        m_titleLabelDispatchTable->setObject(titleLabel, int(state));
        // Stored labels start hidden and centred, and needsLayout shows only the current state's
        // one. Labels are added at z-order 1, backgrounds with addChild's default.
        titleLabel->setVisible(false);
        titleLabel->setAnchorPoint(CCPoint(0.5f, 0.5f));
        addChild(titleLabel, 1);
    }
    if (getState() == state) needsLayout();
}

void CCControlButton::setTitleTTFForState(const char* fontName, CCControlState state) {
    CCString* title = getTitleForState(state);
    // The new label takes the state's title, or the normal title through the fallback, at size 12,
    // and replaces the label stored for that state.
    setTitleLabelForState(CCLabelTTF::create(title != nullptr ? title->getCString() : "", fontName, 12), state);
}

const char* CCControlButton::getTitleTTFForState(CCControlState state) {
    auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    // Returns empty when the state's label, after the fallback, is not a TTF label.
    return label != nullptr ? label->getFontName() : "";
}

void CCControlButton::setTitleTTFSizeForState(float size, CCControlState state) {
    if (auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state))) label->setFontSize(size);
}

float CCControlButton::getTitleTTFSizeForState(CCControlState state) {
    auto* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    return label != nullptr ? label->getFontSize() : 0.0f;
}

void CCControlButton::setTitleBMFontForState(const char* fntFile, CCControlState state) {
    CCString* title = getTitleForState(state);
    setTitleLabelForState(CCLabelBMFont::create(title != nullptr ? title->getCString() : "", fntFile), state);
}

const char* CCControlButton::getTitleBMFontForState(CCControlState state) {
    auto* label = dynamic_cast<CCLabelBMFont*>(getTitleLabelForState(state));
    return label != nullptr ? label->getFntFile() : "";
}

CCScale9Sprite* CCControlButton::getBackgroundSpriteForState(CCControlState state) {
    if (m_backgroundSpriteDispatchTable == nullptr) return nullptr;
    auto* sprite = static_cast<CCScale9Sprite*>(m_backgroundSpriteDispatchTable->objectForKey(int(state)));
    if (sprite != nullptr) return sprite;
    return static_cast<CCScale9Sprite*>(m_backgroundSpriteDispatchTable->objectForKey(int(CCControlStateNormal)));
}

void CCControlButton::setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state) {
    if (m_backgroundSpriteDispatchTable == nullptr) return;
    if (auto* previous = static_cast<CCNode*>(m_backgroundSpriteDispatchTable->objectForKey(int(state)))) {
        previous->retain();
        removeChild(previous, true);
        m_backgroundSpriteDispatchTable->removeObjectForKey(int(state));
        previous->release();
    }
    // A null sprite only clears the entry, which leaves the state to the normal background.
    if (sprite == nullptr) {
        if (getState() == state) needsLayout();
        return;
    }
    m_backgroundSpriteDispatchTable->setObject(sprite, int(state));
    sprite->setVisible(false);
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    addChild(sprite);
    if (m_preferredSize.width != 0 || m_preferredSize.height != 0) {
        // The last call leaves the sprite at the button's preferred size; the first, one larger on
        // each side, makes the last always set a value different from the one the sprite then
        // holds.
        sprite->setPreferredSize(CCSize(m_preferredSize.width + 1, m_preferredSize.height + 1));
        sprite->setPreferredSize(m_preferredSize);
    }
    if (getState() == state) needsLayout();
}

void CCControlButton::setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state) {
    CCScale9Sprite* sprite = CCScale9Sprite::createWithSpriteFrame(spriteFrame);
    // A frame that yields no sprite leaves the state's background unchanged.
    if (sprite == nullptr) return;
    setBackgroundSpriteForState(sprite, state);
}

void CCControlButton::needsLayout() {
    if (!m_parentInited) return;
    // All per-state nodes are children of the button; hiding the current pair first means that
    // only the newly chosen pair is shown at the end.
    if (m_titleLabel != nullptr) m_titleLabel->setVisible(false);
    if (m_backgroundSprite != nullptr) m_backgroundSprite->setVisible(false);
    setLabelAnchorPoint(m_labelAnchorPoint);

    // Lookups fall back to the normal entries, so a highlighted state with nothing of its own
    // shows the normal title, colour, label and background.
    retainInto(m_currentTitle, getTitleForState(m_eState));
    m_currentTitleColor = getTitleColorForState(m_eState);
    setTitleLabel(getTitleLabelForState(m_eState));

    if (auto* label = dynamic_cast<CCLabelProtocol*>(m_titleLabel); label != nullptr && m_currentTitle != nullptr) {
        label->setString(m_currentTitle->getCString());
    }
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_titleLabel)) rgba->setColor(m_currentTitleColor);
    // Both nodes are first centred in the old content size, so the union below is taken around one
    // common centre.
    const CCPoint centre(getContentSize().width / 2, getContentSize().height / 2);
    if (m_titleLabel != nullptr) m_titleLabel->setPosition(centre);

    setBackgroundSprite(getBackgroundSpriteForState(m_eState));
    if (m_backgroundSprite != nullptr) m_backgroundSprite->setPosition(centre);

    const CCSize titleSize = m_titleLabel != nullptr ? m_titleLabel->boundingBox().size : CCSize(0, 0);
    if (m_backgroundSprite != nullptr) {
        // When fitting, a title box of 100 by 20 with the default margins of 8 and 2 gives a
        // background of 116 by 24.
        if (m_doesAdjustBackgroundImage) {
            m_backgroundSprite->setContentSize(
                CCSize(titleSize.width + float(m_marginH * 2), titleSize.height + float(m_marginV * 2)));
        } else {
            // Otherwise the preferred size is used, with a zero or negative side taken from the
            // title box.
            CCSize size = m_backgroundSprite->getPreferredSize();
            if (size.width <= 0) size.width = titleSize.width;
            if (size.height <= 0) size.height = titleSize.height;
            m_backgroundSprite->setContentSize(size);
        }
    }

    const CCRect labelBox = m_titleLabel != nullptr ? m_titleLabel->boundingBox() : CCRectZero;
    const CCRect backgroundBox = m_backgroundSprite != nullptr ? m_backgroundSprite->boundingBox() : CCRectZero;
    const CCRect maxRect = CCControlUtils::CCRectUnion(labelBox, backgroundBox);
    // The button's content size becomes the size of the two boxes' union; both nodes are then
    // recentred in it and shown.
    setContentSize(CCSize(maxRect.size.width, maxRect.size.height));

    const CCPoint newCentre(getContentSize().width / 2, getContentSize().height / 2);
    if (m_titleLabel != nullptr) {
        m_titleLabel->setPosition(newCentre);
        m_titleLabel->setVisible(true);
    }
    if (m_backgroundSprite != nullptr) {
        m_backgroundSprite->setPosition(newCentre);
        m_backgroundSprite->setVisible(true);
    }
}

bool CCControlButton::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // The touch is refused when it is outside, when the button is disabled or hidden, or when any
    // ancestor is hidden.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    m_isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(CCControlEventTouchDown);
    return true;
}

void CCControlButton::ccTouchMoved(CCTouch* touch, CCEvent*) {
    // A disabled, unpushed or selected button only drops its highlight and sends nothing.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // The highlight tracks whether the finger is inside. Entering sets it and sends DragEnter,
    // staying inside sends DragInside, leaving clears it and sends DragExit, and staying outside
    // sends DragOutside.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(CCControlEventTouchDragEnter);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(CCControlEventTouchDragInside);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(CCControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(CCControlEventTouchDragOutside);
    }
}

void CCControlButton::ccTouchEnded(CCTouch* touch, CCEvent*) {
    // Pushed and highlight are cleared before the event, so handlers see the released button; a
    // disabled button sends no up event.
    m_isPushed = false;
    setHighlighted(false);
    if (isEnabled()) {
        sendActionsForControlEvents(isTouchInside(touch) ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside);
    }
}

void CCControlButton::ccTouchCancelled(CCTouch*, CCEvent*) {
    m_isPushed = false;
    setHighlighted(false);
    // Unlike touch end, cancel sends its event whether or not the button is enabled.
    sendActionsForControlEvents(CCControlEventTouchCancel);
}

void CCControlButton::setColor(const ccColor3B& color) {
    CCControl::setColor(color);
    if (m_backgroundSpriteDispatchTable == nullptr) return;
    // Every stored background, including those of hidden states, gets the colour, so the tint
    // survives a state change; setOpacity below does the same for opacity.
    CCDICT_FOREACH(m_backgroundSpriteDispatchTable, element) {
        static_cast<CCScale9Sprite*>(element->getObject())->setColor(color);
    }
}

void CCControlButton::setOpacity(uint8_t opacity) {
    CCControl::setOpacity(opacity);
    if (m_backgroundSpriteDispatchTable == nullptr) return;
    CCDICT_FOREACH(m_backgroundSpriteDispatchTable, element) {
        static_cast<CCScale9Sprite*>(element->getObject())->setOpacity(opacity);
    }
}

}  // namespace extension
}  // namespace q2d
