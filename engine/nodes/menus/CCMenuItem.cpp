/*
 * Implements the touchable items a menu holds and how they change their look when highlighted,
 * activated or disabled. The base item stores a target and selector, an enabled flag and a script
 * tap handler; activate calls the selector and then any script event. Label items wrap a node that
 * has text and colour, zoom it while pressed and grey it while disabled; font and atlas items
 * build that label themselves. Sprite and image items switch between normal, selected and disabled
 * child images. A toggle shows one of its retained sub-items and steps to the next one on each
 * activation.
 */
#include "engine/nodes/menus/CCMenuItem.h"

#include <cstdarg>

#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCArray.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/nodes/CCScriptSupport.h"
#include "engine/nodes/labels/CCLabelAtlas.h"
#include "engine/nodes/labels/CCLabelProtocol.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// The shared default font of font items; owned for the whole run.
std::string& defaultFontName() {
    // Created on the first call and never freed, so the name stays valid for the rest of the run.
    static std::string* name = new std::string("Marker Felt");
    return *name;
}
// Each font item reads this only when it is created, so changing it leaves existing items alone.
unsigned int s_defaultFontSize = 32;

// On a failed init the creation reference is released and null is returned; otherwise the item
// goes to the autorelease pool.
template <class ITEM>
ITEM* autoreleasedOrNull(ITEM* item, bool initialised) {
    if (!initialised) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

// Null when the node is null or lacks the colour interface.
CCRGBAProtocol* colourOf(CCNode* node) { return dynamic_cast<CCRGBAProtocol*>(node); }

}  // namespace

// --- CCMenuItem ---

CCMenuItem::CCMenuItem()
    : m_bSelected(false), m_bEnabled(false), m_pListener(nullptr), m_pfnSelector(nullptr), m_nScriptTapHandler(0) {}

// Hands any script tap handler back to the script engine when the item goes away.
CCMenuItem::~CCMenuItem() { unregisterScriptTapHandler(); }

CCMenuItem* CCMenuItem::create() { return create(nullptr, nullptr); }

CCMenuItem* CCMenuItem::create(CCObject* target, SEL_MenuHandler selector) {
    auto* item = new CCMenuItem();
    return autoreleasedOrNull(item, item->initWithTarget(target, selector));
}

// Never fails. The centred anchor makes an item's position its centre, which the menu layouts and
// the toggle rely on.
bool CCMenuItem::initWithTarget(CCObject* target, SEL_MenuHandler selector) {
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pListener = target;
    m_pfnSelector = selector;
    m_bEnabled = true;
    m_bSelected = false;
    return true;
}

// Gives the item's box in its parent's space: position (100, 50), size 40 x 20 and anchor (0.5,
// 0.5) give (80, 40, 40, 20).
CCRect CCMenuItem::rect() {
    const CCSize size = getContentSize();
    const CCPoint anchor = getAnchorPoint();
    return CCRect(getPosition().x - size.width * anchor.x, getPosition().y - size.height * anchor.y, size.width,
                  size.height);
}

void CCMenuItem::activate() {
    // A disabled item does nothing. The C++ selector runs first when both target and selector are
    // set. The script event follows, only when the node has a script type and an engine is
    // present.
    if (!m_bEnabled) return;
    if (m_pListener != nullptr && m_pfnSelector != nullptr) (m_pListener->*m_pfnSelector)(this);
    if (m_eScriptType != kScriptTypeNone) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->executeMenuItemEvent(this);
        }
    }
}

void CCMenuItem::selected() { m_bSelected = true; }
void CCMenuItem::unselected() { m_bSelected = false; }
bool CCMenuItem::isEnabled() { return m_bEnabled; }
void CCMenuItem::setEnabled(bool enabled) { m_bEnabled = enabled; }
bool CCMenuItem::isSelected() { return m_bSelected; }

void CCMenuItem::registerScriptTapHandler(int handler) {
    // Only one handler is held: the previous one is removed from the engine before the new one is
    // stored.
    unregisterScriptTapHandler();
    m_nScriptTapHandler = handler;
}

void CCMenuItem::unregisterScriptTapHandler() {
    // A value of 0 means no handler, so there is nothing to remove.
    if (m_nScriptTapHandler == 0) return;
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(m_nScriptTapHandler);
    }
    m_nScriptTapHandler = 0;
}

void CCMenuItem::setTarget(CCObject* target, SEL_MenuHandler selector) {
    m_pListener = target;
    m_pfnSelector = selector;
}

// --- CCMenuItemLabel ---

CCMenuItemLabel::CCMenuItemLabel()
    : m_tDisabledColor{0, 0, 0}, m_pLabel(nullptr), m_tColorBackup{255, 255, 255}, m_fOriginalScale(0.0f) {}

CCMenuItemLabel::~CCMenuItemLabel() = default;

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label) { return create(label, nullptr, nullptr); }

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    auto* item = new CCMenuItemLabel();
    return autoreleasedOrNull(item, item->initWithLabel(label, target, selector));
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    // Both interfaces are needed: the text one for setString and the colour one for greying in
    // setEnabled.
    if (label == nullptr || dynamic_cast<CCLabelProtocol*>(label) == nullptr || colourOf(label) == nullptr) {
        CCLog("q2d: CCMenuItemLabel: the label must be a node with the label and colour interfaces");
        return false;
    }
    initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    // White is the colour to restore until setEnabled(false) saves the label's real colour; the
    // grey is applied while the item is disabled.
    m_tColorBackup = ccWHITE;
    m_tDisabledColor = ccColor3B{126, 126, 126};
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setLabel(CCNode* label) {
    // The new label is added before the old one is removed. Its bottom-left anchor lays it over
    // the item's box from (0, 0), and the item takes its size so touches hit the text.
    if (label != nullptr) {
        addChild(label);
        label->setAnchorPoint(CCPoint(0, 0));
        setContentSize(label->getContentSize());
    }
    // Passing null removes the old label but keeps the item's size.
    if (m_pLabel != nullptr) removeChild(m_pLabel, true);
    m_pLabel = label;
}

void CCMenuItemLabel::setString(const char* text) {
    if (auto* label = dynamic_cast<CCLabelProtocol*>(m_pLabel)) {
        label->setString(text);
        // New text changes the label's size, and the menu's hit test uses the item's content size.
        setContentSize(m_pLabel->getContentSize());
    }
}

void CCMenuItemLabel::activate() {
    if (!m_bEnabled) return;
    // Stops the press zoom and restores the base scale before the selector runs, so the item is
    // not left enlarged.
    stopAllActions();
    setScale(m_fOriginalScale);
    CCMenuItem::activate();
}

void CCMenuItemLabel::selected() {
    // Disabled items neither zoom nor record a selection.
    if (!m_bEnabled) return;
    CCMenuItem::selected();
    if (CCAction* running = getActionByTag(kCCZoomActionTag)) {
        // A second press keeps the first base scale: the zoom is stopped, not sampled.
        stopAction(running);
    } else {
        m_fOriginalScale = getScale();
    }
    // Grows to 1.2 times the base scale in 0.1 seconds, so a base of 1 goes to 1.2.
    CCAction* zoom = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::unselected() {
    if (!m_bEnabled) return;
    CCMenuItem::unselected();
    // Replaces any running zoom with one back to the base scale.
    stopActionByTag(kCCZoomActionTag);
    CCAction* zoom = CCScaleTo::create(0.1f, m_fOriginalScale);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::setEnabled(bool enabled) {
    // Acting only on a real change stops a second disable from saving the grey as the colour to
    // restore.
    if (m_bEnabled != enabled) {
        if (CCRGBAProtocol* colour = colourOf(m_pLabel)) {
            if (!enabled) {
                m_tColorBackup = colour->getColor();
                colour->setColor(m_tDisabledColor);
            } else {
                colour->setColor(m_tColorBackup);
            }
        }
    }
    CCMenuItem::setEnabled(enabled);
}

// --- CCMenuItemFont ---

CCMenuItemFont::CCMenuItemFont() : m_uFontSize(0) {}

CCMenuItemFont::~CCMenuItemFont() = default;

CCMenuItemFont* CCMenuItemFont::create(const char* text) { return create(text, nullptr, nullptr); }

CCMenuItemFont* CCMenuItemFont::create(const char* text, CCObject* target, SEL_MenuHandler selector) {
    auto* item = new CCMenuItemFont();
    return autoreleasedOrNull(item, item->initWithString(text, target, selector));
}

bool CCMenuItemFont::initWithString(const char* text, CCObject* target, SEL_MenuHandler selector) {
    // Copies the class-wide name and size at creation, so this item's font stays fixed until the
    // object setters change it.
    m_strFontName = defaultFontName();
    m_uFontSize = s_defaultFontSize;
    CCLabelTTF* label = CCLabelTTF::create(text, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    return label != nullptr && initWithLabel(label, target, selector);
}

// These four read and change only the class-wide defaults; existing items keep their fonts.
void CCMenuItemFont::setFontSize(unsigned int size) { s_defaultFontSize = size; }
unsigned int CCMenuItemFont::fontSize() { return s_defaultFontSize; }
// A null name becomes an empty name.
void CCMenuItemFont::setFontName(const char* name) { defaultFontName() = name != nullptr ? name : ""; }
const char* CCMenuItemFont::fontName() { return defaultFontName().c_str(); }

// The object setters change this item only and rebuild its label.
void CCMenuItemFont::setFontSizeObj(unsigned int size) {
    m_uFontSize = size;
    recreateLabel();
}

void CCMenuItemFont::setFontNameObj(const char* name) {
    m_strFontName = name != nullptr ? name : "";
    recreateLabel();
}

void CCMenuItemFont::recreateLabel() {
    auto* old = dynamic_cast<CCLabelProtocol*>(m_pLabel);
    // The new label keeps the old text, or gets empty text if the old label had no text interface.
    CCLabelTTF* label = CCLabelTTF::create(old != nullptr ? old->getString() : "", m_strFontName.c_str(),
                                           static_cast<float>(m_uFontSize));
    // If creating the label fails, the old label and size stay.
    if (label != nullptr) setLabel(label);
}

// --- CCMenuItemAtlasFont ---

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* text, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap) {
    return create(text, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* text, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap, CCObject* target,
                                                 SEL_MenuHandler selector) {
    auto* item = new CCMenuItemAtlasFont();
    return autoreleasedOrNull(
        item, item->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, target, selector));
}

bool CCMenuItemAtlasFont::initWithString(const char* text, const char* charMapFile, int itemWidth, int itemHeight,
                                         char startCharMap, CCObject* target, SEL_MenuHandler selector) {
    // Cell sizes of zero or less are refused before the casts to unsigned, where a negative value
    // would wrap to a huge size.
    if (itemWidth <= 0 || itemHeight <= 0) {
        CCLog("q2d: CCMenuItemAtlasFont: cells of %dx%d", itemWidth, itemHeight);
        return false;
    }
    auto* label = new CCLabelAtlas();
    // A failed label init releases the label and fails the item; a good label is autoreleased and
    // passed to initWithLabel.
    if (!label->initWithString(text, charMapFile, static_cast<unsigned int>(itemWidth),
                               static_cast<unsigned int>(itemHeight), static_cast<unsigned char>(startCharMap))) {
        label->release();
        return false;
    }
    label->autorelease();
    return initWithLabel(label, target, selector);
}

// --- CCMenuItemSprite ---

CCMenuItemSprite::CCMenuItemSprite() : m_pNormalImage(nullptr), m_pSelectedImage(nullptr), m_pDisabledImage(nullptr) {}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normal, CCNode* selected, CCNode* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normal, CCNode* selected, CCObject* target,
                                           SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                           SEL_MenuHandler selector) {
    auto* item = new CCMenuItemSprite();
    return autoreleasedOrNull(item, item->initWithNormalSprite(normal, selected, disabled, target, selector));
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                            SEL_MenuHandler selector) {
    // Never fails. Any of the three images may be null, which leaves that state without a look of
    // its own.
    initWithTarget(target, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (m_pNormalImage != nullptr) setContentSize(m_pNormalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
    // Setting the same image again does nothing. A new image is added under its tag before the old
    // one is removed with cleanup, and the item takes the new image's size.
    if (image == m_pNormalImage) return;
    if (image != nullptr) {
        addChild(image, 0, kCCNormalTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pNormalImage != nullptr) removeChild(m_pNormalImage, true);
    m_pNormalImage = image;
    if (m_pNormalImage != nullptr) setContentSize(m_pNormalImage->getContentSize());
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    // A node already used as the normal image is refused, so one child never gets two roles.
    if (image == m_pNormalImage || image == m_pSelectedImage) return;
    if (image != nullptr) {
        addChild(image, 0, kCCSelectedTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pSelectedImage != nullptr) removeChild(m_pSelectedImage, true);
    m_pSelectedImage = image;
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    if (image == m_pNormalImage || image == m_pDisabledImage) return;
    if (image != nullptr) {
        addChild(image, 0, kCCDisabledTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pDisabledImage != nullptr) removeChild(m_pDisabledImage, true);
    m_pDisabledImage = image;
    updateImagesVisibility();
}

void CCMenuItemSprite::updateImagesVisibility() {
    // The normal image shows when the item is enabled, or when it is disabled and has no disabled
    // image. The disabled image shows only when the item is disabled, and the selected image waits
    // for selected(). A disabled item with no disabled image therefore keeps its normal image
    // visible.
    const bool normalLook = m_bEnabled || m_pDisabledImage == nullptr;
    if (m_pNormalImage != nullptr) m_pNormalImage->setVisible(normalLook);
    if (m_pSelectedImage != nullptr) m_pSelectedImage->setVisible(false);
    if (m_pDisabledImage != nullptr) m_pDisabledImage->setVisible(!normalLook);
}

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    // Without a normal image the look does not change. The selected image replaces the normal one;
    // without a selected image the normal image stays shown.
    if (m_pNormalImage == nullptr) return;
    if (m_pDisabledImage != nullptr) m_pDisabledImage->setVisible(false);
    if (m_pSelectedImage != nullptr) {
        m_pNormalImage->setVisible(false);
        m_pSelectedImage->setVisible(true);
    } else {
        m_pNormalImage->setVisible(true);
    }
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (m_pNormalImage == nullptr) return;
    // Returns to the normal image and hides the other two.
    m_pNormalImage->setVisible(true);
    if (m_pSelectedImage != nullptr) m_pSelectedImage->setVisible(false);
    if (m_pDisabledImage != nullptr) m_pDisabledImage->setVisible(false);
}

void CCMenuItemSprite::setEnabled(bool enabled) {
    // Images are rearranged only when the state changes.
    if (m_bEnabled == enabled) return;
    CCMenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// --- CCMenuItemImage ---

CCMenuItemImage* CCMenuItemImage::create() {
    auto* item = new CCMenuItemImage();
    return autoreleasedOrNull(item, item->init());
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage) {
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage) {
    return create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage, CCObject* target,
                                         SEL_MenuHandler selector) {
    return create(normalImage, selectedImage, nullptr, target, selector);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, CCObject* target, SEL_MenuHandler selector) {
    auto* item = new CCMenuItemImage();
    return autoreleasedOrNull(item, item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector));
}

bool CCMenuItemImage::init() { return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr); }

bool CCMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, CCObject* target, SEL_MenuHandler selector) {
    // Each file that is given becomes a new sprite; a null name leaves that image empty.
    CCNode* normal = normalImage != nullptr ? CCSprite::create(normalImage) : nullptr;
    CCNode* selected = selectedImage != nullptr ? CCSprite::create(selectedImage) : nullptr;
    CCNode* disabled = disabledImage != nullptr ? CCSprite::create(disabledImage) : nullptr;
    return initWithNormalSprite(normal, selected, disabled, target, selector);
}

// Each frame setter builds a new sprite and swaps it in through the matching image setter, which
// applies its own checks.
void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) { setNormalImage(CCSprite::createWithSpriteFrame(frame)); }

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
    setSelectedImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
    setDisabledImage(CCSprite::createWithSpriteFrame(frame));
}

// --- CCMenuItemToggle ---

CCMenuItemToggle::CCMenuItemToggle() : m_uSelectedIndex(0), m_pSubItems(nullptr) {}

CCMenuItemToggle::~CCMenuItemToggle() {
    // Releases the array that setSubItems retained.
    if (m_pSubItems != nullptr) m_pSubItems->release();
}

CCMenuItemToggle* CCMenuItemToggle::create() { return create(nullptr); }

CCMenuItemToggle* CCMenuItemToggle::create(CCMenuItem* item) {
    auto* toggle = new CCMenuItemToggle();
    return autoreleasedOrNull(toggle, toggle->initWithItem(item));
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item, ...) {
    CCArray* items = CCArray::create();
    va_list args;
    va_start(args, item);
    // The list after the first item must end with a null.
    for (CCMenuItem* next = item; next != nullptr; next = va_arg(args, CCMenuItem*)) items->addObject(next);
    va_end(args);
    return createWithTarget(target, selector, items);
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* items) {
    auto* toggle = new CCMenuItemToggle();
    return autoreleasedOrNull(toggle, toggle->initWithTarget(target, selector, items));
}

bool CCMenuItemToggle::initWithItem(CCMenuItem* item) {
    // No target is set, so a toggle built this way only switches its shown item unless setTarget
    // is called later.
    CCMenuItem::initWithTarget(nullptr, nullptr);
    setSubItems(CCArray::create());
    if (item != nullptr) m_pSubItems->addObject(item);
    // An index that matches no item, so the call to setSelectedIndex(0) is not skipped by its
    // equality check. With no item, 0 is out of range and the index stays at UINT32_MAX, so
    // selectedItem gives null.
    m_uSelectedIndex = UINT32_MAX;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool CCMenuItemToggle::initWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* items) {
    CCMenuItem::initWithTarget(target, selector);
    CCArray* subItems = CCArray::create();
    // Copies the items into the toggle's own array, so later changes to the caller's array do not
    // reach the toggle.
    for (unsigned int i = 0; items != nullptr && i < items->count(); ++i) subItems->addObject(items->objectAtIndex(i));
    setSubItems(subItems);
    m_uSelectedIndex = UINT32_MAX;
    setSelectedIndex(0);
    return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem* item) {
    // The item is only appended; the shown item and the index stay as they are.
    if (item != nullptr && m_pSubItems != nullptr) m_pSubItems->addObject(item);
}

void CCMenuItemToggle::setSubItems(CCArray* items) {
    // Retaining the new array before releasing the old one keeps it alive when the same array is
    // set again.
    if (items != nullptr) items->retain();
    if (m_pSubItems != nullptr) m_pSubItems->release();
    m_pSubItems = items;
}

CCMenuItem* CCMenuItemToggle::selectedItem() {
    // Null for an index out of range, including UINT32_MAX before any item is shown.
    if (m_pSubItems == nullptr || m_uSelectedIndex >= m_pSubItems->count()) return nullptr;
    return static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == m_uSelectedIndex || m_pSubItems == nullptr || index >= m_pSubItems->count()) return;
    m_uSelectedIndex = index;
    // The previous item is detached without cleanup, since it stays in m_pSubItems and can be
    // shown again.
    if (CCNode* shown = getChildByTag(kCCCurrentItem)) shown->removeFromParentAndCleanup(false);
    auto* item = static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(index));
    addChild(item, 0, kCCCurrentItem);
    const CCSize size = item->getContentSize();
    // The toggle takes the shown item's size. The item, centred by its initWithTarget anchor, is
    // placed in the middle of that box.
    setContentSize(size);
    item->setPosition(CCPoint(size.width / 2, size.height / 2));
}

void CCMenuItemToggle::activate() {
    if (!m_bEnabled) return;
    // Without sub-items there is nothing to move to; the selector still runs.
    if (m_pSubItems != nullptr && m_pSubItems->count() > 0) {
        // Steps to the next item and wraps around: with 3 items, index 2 goes to 0.
        setSelectedIndex((m_uSelectedIndex + 1) % m_pSubItems->count());
    }
    CCMenuItem::activate();
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    // The highlight is passed on to the shown item so its own look changes too.
    if (CCMenuItem* item = selectedItem()) item->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem()) item->unselected();
}

void CCMenuItemToggle::setEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    CCMenuItem::setEnabled(enabled);
    // Every sub-item follows the toggle's enabled state, not only the shown one.
    for (unsigned int i = 0; m_pSubItems != nullptr && i < m_pSubItems->count(); ++i) {
        static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(i))->setEnabled(enabled);
    }
}

}  // namespace q2d
