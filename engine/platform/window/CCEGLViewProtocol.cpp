/*
 * Fits the drawing surface to a design resolution and routes viewport, scissor, touches and the
 * first window placement through that fit. setDesignResolutionSize derives the two scales and a
 * centred viewport rectangle from the frame size and the policy, so the frame size must be set
 * first. Viewport and scissor in points, and touch positions in pixels, are converted with those
 * same scales and the viewport origin. Touches live in one process-wide table shared by every
 * view: host ids map to slots, a slot's index is the CCTouch's id, and each begin, move, end or
 * cancel batch reaches the touch delegate as one set. The initial window rectangle is static: it
 * is checked for size, kept on a display, or replaced by three quarters of the screen.
 */
#include "engine/platform/window/CCEGLViewProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/CCSet.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDelegateProtocol.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackend.h"

namespace q2d {

CCRect CCEGLViewProtocol::s_initialWindowRect;

namespace {

// The touches in progress: a slot per touch (its index is the touch's id), and the host's ids.
struct TouchTable {
    CCTouch* slots[kMaxTouches] = {};
    // Bit i is set while slots[i] is taken; kMaxTouches (5) bits fit in an unsigned.
    unsigned usedMask = 0;
    // Host id to slot; its size is the number of touches in progress.
    std::map<int64_t, int> slotOfId;
};

TouchTable& touchTable() {
    // Never destroyed: views may go away during the process's own teardown.
    static auto* table = new TouchTable();
    return *table;
}

// Takes the lowest free slot and marks it used, or answers -1 when all are taken; with usedMask
// 0b01011 it answers 2 and the mask becomes 0b01111.
int takeFreeSlot() {
    TouchTable& table = touchTable();
    for (int i = 0; i < kMaxTouches; ++i) {
        if ((table.usedMask & (1u << i)) == 0) {
            table.usedMask |= 1u << i;
            return i;
        }
    }
    return -1;
}

}  // namespace

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr),
      m_szViewName{},
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_eResolutionPolicy(kResolutionUnKnown) {}

CCEGLViewProtocol::~CCEGLViewProtocol() = default;

const CCSize& CCEGLViewProtocol::getFrameSize() const { return m_obScreenSize; }

// The scales and viewport rectangle are left as they were, so setDesignResolutionSize must be
// called again to refit them to the new size.
void CCEGLViewProtocol::frameSizeChanged(float width, float height) {
    m_obScreenSize = CCSize(width, height);
    m_obDesignResolutionSize = CCSize(width, height);
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A zero side would divide by zero below; the call then changes nothing, not even the policy.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    m_obDesignResolutionSize = CCSize(width, height);
    // Example: a 1280x720 screen and a 480x320 design give scales 2.667 and 2.25; ExactFit keeps
    // both, so the viewport fills the screen.
    m_fScaleX = m_obScreenSize.width / width;
    m_fScaleY = m_obScreenSize.height / height;

    if (policy == kResolutionNoBorder) {
        // NoBorder with the example: both 2.667, viewport 1280x853.3 at (0, -66.7), so the top and
        // bottom of the design are cut off.
        m_fScaleX = m_fScaleY = std::fmax(m_fScaleX, m_fScaleY);
    } else if (policy == kResolutionShowAll) {
        // ShowAll with the example: both 2.25, viewport 1080x720 at (100, 0), leaving bars at the
        // sides.
        m_fScaleX = m_fScaleY = std::fmin(m_fScaleX, m_fScaleY);
    } else if (policy == kResolutionFixedHeight) {
        // FixedHeight with the example: scale 2.25, design width ceil(1280 / 2.25) = 569, so the
        // design grows to cover the screen's width.
        m_fScaleX = m_fScaleY;
        m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleX);
    } else if (policy == kResolutionFixedWidth) {
        m_fScaleY = m_fScaleX;
        m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleY);
    }

    const float viewportWidth = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewportHeight = m_obDesignResolutionSize.height * m_fScaleY;
    // Centred on the screen; a negative origin means the viewport overhangs the screen.
    m_obViewPortRect = CCRect((m_obScreenSize.width - viewportWidth) / 2.0f,
                              (m_obScreenSize.height - viewportHeight) / 2.0f, viewportWidth, viewportHeight);
    m_eResolutionPolicy = policy;

    // The design size is only stored here when there is no director yet.
    if (CCDirector::sharedDirectorExists()) {
        CCDirector::sharedDirector()->setWinSizeInPoints(m_obDesignResolutionSize);
    }
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const { return m_obDesignResolutionSize; }

CCSize CCEGLViewProtocol::getVisibleSize() const {
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        // Under NoBorder only part of the design is on screen: with the example, 1280 / 2.667 by
        // 720 / 2.667 = 480x270.
        return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const {
    if (m_eResolutionPolicy == kResolutionNoBorder) {
        // With the example the visible part starts at (0, (320 - 270) / 2 = 25).
        return CCPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2.0f,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2.0f);
    }
    return CCPointZero;
}

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    const float zoom = zoomFactor();
    // Points to window pixels: scale, add the viewport origin, then apply the zoom; with ShowAll
    // above and zoom 1, x = 0 becomes 100 and w = 480 becomes 1080, truncated toward zero.
    applyViewport(static_cast<int>(x * m_fScaleX * zoom + m_obViewPortRect.origin.x * zoom),
                  static_cast<int>(y * m_fScaleY * zoom + m_obViewPortRect.origin.y * zoom),
                  static_cast<int>(w * m_fScaleX * zoom), static_cast<int>(h * m_fScaleY * zoom));
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    const float zoom = zoomFactor();
    applyScissor(static_cast<int>(x * m_fScaleX * zoom + m_obViewPortRect.origin.x * zoom),
                 static_cast<int>(y * m_fScaleY * zoom + m_obViewPortRect.origin.y * zoom),
                 static_cast<int>(w * m_fScaleX * zoom), static_cast<int>(h * m_fScaleY * zoom));
}

bool CCEGLViewProtocol::isScissorEnabled() { return hostScissorEnabled(); }

CCRect CCEGLViewProtocol::getScissorRect() {
    int box[4];
    hostScissorBox(box);
    // Reverses the pixel mapping: the viewport origin is taken off and each value divided by its
    // scale.
    return CCRect((static_cast<float>(box[0]) - m_obViewPortRect.origin.x) / m_fScaleX,
                  (static_cast<float>(box[1]) - m_obViewPortRect.origin.y) / m_fScaleY,
                  static_cast<float>(box[2]) / m_fScaleX, static_cast<float>(box[3]) / m_fScaleY);
}

void CCEGLViewProtocol::setViewName(const char* viewName) {
    // A null or empty name keeps the old one; longer names are cut to 49 characters plus the
    // terminator.
    if (viewName != nullptr && *viewName != '\0') {
        std::strncpy(m_szViewName, viewName, sizeof(m_szViewName) - 1);
        m_szViewName[sizeof(m_szViewName) - 1] = '\0';
    }
}

// --- initial window rectangle ----------------------------------------------------------------

void CCEGLViewProtocol::setInitialWindowRect(const CCRect& rect) { s_initialWindowRect = rect; }

CCRect CCEGLViewProtocol::initialWindowRectOnScreen(const CCRect& stored, const CCRect& screen) {
    if (stored.size.width > 0.0f && stored.size.height > 0.0f) {
        return stored;
    }
    // For a 1920x1080 screen at (0, 0) this is 1440x810 at (240, 135).
    const float width = screen.size.width * 3.0f / 4.0f;
    const float height = screen.size.height * 3.0f / 4.0f;
    return CCRect(screen.origin.x + (screen.size.width - width) / 2.0f,
                  screen.origin.y + (screen.size.height - height) / 2.0f, width, height);
}

CCRect CCEGLViewProtocol::keepOnDisplays(const CCRect& stored, const std::vector<CCRect>& displays) {
    if (displays.empty()) {
        return stored;
    }
    for (const CCRect& display : displays) {
        // Strict comparisons: a rectangle that only touches a display's edge does not count as on
        // it.
        const bool overlaps = stored.getMinX() < display.getMaxX() && display.getMinX() < stored.getMaxX() &&
                              stored.getMinY() < display.getMaxY() && display.getMinY() < stored.getMaxY();
        if (overlaps) {
            return stored;
        }
    }
    // A monitor that is gone (or a place typed once on the command line) must not hide the window:
    // centre it on the primary display, at its size where that fits.
    const CCRect& primary = displays.front();
    // Example: 2560x1440 at (5000, 0) with a 1920x1080 primary at (0, 0) becomes 1920x1080 at (0,
    // 0).
    const float width = std::min(stored.size.width, primary.size.width);
    const float height = std::min(stored.size.height, primary.size.height);
    return CCRect(primary.origin.x + (primary.size.width - width) / 2.0f,
                  primary.origin.y + (primary.size.height - height) / 2.0f, width, height);
}

bool CCEGLViewProtocol::isOpenableWindowRect(const CCRect& rect) {
    const bool finite = std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
                        std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
    // NaN and infinity fail isfinite; zero sides pass and later lead to the default placement.
    return finite && rect.size.width >= 0.0f && rect.size.width <= kLargestWindowSide && rect.size.height >= 0.0f &&
           rect.size.height <= kLargestWindowSide;
}

CCRect CCEGLViewProtocol::getInitialWindowRect() {
    if (!isOpenableWindowRect(s_initialWindowRect)) {
        // A window that large is refused by the window system: the program would not start at all.
        CCLog("The window's size %.0f by %.0f cannot be opened; the first placement is used",
              s_initialWindowRect.size.width, s_initialWindowRect.size.height);
        // The stored rectangle itself is cleared, so storedInitialWindowRect reports zero
        // afterwards.
        s_initialWindowRect = CCRectZero;
    }
    if (s_initialWindowRect.size.width > 0.0f && s_initialWindowRect.size.height > 0.0f) {
        CCPlatformBackend* backend = ccPlatformBackend();
        std::vector<CCRect> displays;
        // Displays whose bounds cannot be read are left out; with none read, keepOnDisplays hands
        // the rectangle back unchanged.
        for (int display = 0; display < backend->displayCount(); ++display) {
            CCRect bounds;
            if (backend->displayBounds(display, &bounds)) {
                displays.push_back(bounds);
            }
        }
        const CCRect placed = keepOnDisplays(s_initialWindowRect, displays);
        // Only a message: the moved rectangle is returned, but the stored one keeps its old place.
        if (!placed.equals(s_initialWindowRect)) {
            CCLog("The window's place (%.0f, %.0f) is on no display; moved onto the primary display",
                  s_initialWindowRect.origin.x, s_initialWindowRect.origin.y);
        }
        return placed;
    }
    // Reached when the stored rectangle has no size, giving three quarters of the screen found by
    // getScreenRect.
    return initialWindowRectOnScreen(s_initialWindowRect, CCEGLView::getScreenRect());
}

// --- touches ---------------------------------------------------------------------------------

int CCEGLViewProtocol::activeTouchCount() { return static_cast<int>(touchTable().slotOfId.size()); }

void CCEGLViewProtocol::resetTouches() {
    TouchTable& table = touchTable();
    for (CCTouch*& touch : table.slots) {
        if (touch != nullptr) {
            // The table holds the only reference it took; the delegate is not told these touches
            // ended.
            touch->release();
            touch = nullptr;
        }
    }
    table.usedMask = 0;
    table.slotOfId.clear();
}

void CCEGLViewProtocol::handleTouchesBegin(int num, const int64_t ids[], const float xs[], const float ys[]) {
    TouchTable& table = touchTable();
    CCSet set;
    for (int i = 0; i < num; ++i) {
        // A host id already in progress gets no second touch.
        if (table.slotOfId.count(ids[i]) != 0) {
            continue;
        }
        const int slot = takeFreeSlot();
        // A touch beyond kMaxTouches is dropped, and its later moves and ends find no id and are
        // logged and skipped.
        if (slot == -1) {
            CCLog("The touches is more than MAX_TOUCHES, nUnusedIndex = %d", slot);
            continue;
        }
        CCTouch* touch = new CCTouch();
        table.slots[slot] = touch;
        // Pixels to design points: with ShowAll above, x = 100 becomes 0 and x = 1180 becomes 480.
        touch->setTouchInfo(slot, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        table.slotOfId[ids[i]] = slot;
        set.addObject(touch);
    }
    // A batch without a new touch does not reach the delegate.
    if (set.count() == 0) {
        CCLog("touchesBegan: count = 0");
        return;
    }
    if (m_pDelegate != nullptr) {
        m_pDelegate->touchesBegan(&set, nullptr);
    }
}

void CCEGLViewProtocol::handleTouchesMove(int num, const int64_t ids[], const float xs[], const float ys[]) {
    TouchTable& table = touchTable();
    CCSet set;
    for (int i = 0; i < num; ++i) {
        const auto found = table.slotOfId.find(ids[i]);
        if (found == table.slotOfId.end()) {
            CCLog("if the index doesn't exist, it is an error");
            continue;
        }
        CCTouch* touch = table.slots[found->second];
        if (touch == nullptr) {
            CCLog("Moving touches with id: %d error", static_cast<int>(ids[i]));
            // This returns instead of skipping, so the whole batch is dropped, including touches
            // already gathered.
            return;
        }
        // The same slot index is passed again, so the touch keeps its id while it moves.
        touch->setTouchInfo(found->second, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        set.addObject(touch);
    }
    if (set.count() == 0) {
        CCLog("touchesMoved: count = 0");
        return;
    }
    if (m_pDelegate != nullptr) {
        m_pDelegate->touchesMoved(&set, nullptr);
    }
}

void CCEGLViewProtocol::getSetOfTouchesEndOrCancel(int num, const int64_t ids[], const float xs[], const float ys[],
                                                   bool cancel) {
    TouchTable& table = touchTable();
    CCSet set;
    for (int i = 0; i < num; ++i) {
        const auto found = table.slotOfId.find(ids[i]);
        if (found == table.slotOfId.end()) {
            CCLog("if the index doesn't exist, it is an error");
            continue;
        }
        const int slot = found->second;
        CCTouch* touch = table.slots[slot];
        if (touch == nullptr) {
            CCLog("Ending touches with id: %d error", static_cast<int>(ids[i]));
            return;
        }
        touch->setTouchInfo(slot, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        // The set keeps the touch alive through the dispatch.
        set.addObject(touch);
        // The table's reference goes now, and the slot and host id are freed at once, so the same
        // host id can begin a new touch and the slot can be reused.
        touch->release();
        table.slots[slot] = nullptr;
        table.usedMask &= ~(1u << slot);
        table.slotOfId.erase(found);
    }
    if (set.count() == 0) {
        CCLog("touchesEnded or touchesCancel: count = 0");
        return;
    }
    if (m_pDelegate != nullptr) {
        // The same path serves both; only the delegate method differs.
        if (cancel) {
            m_pDelegate->touchesCancelled(&set, nullptr);
        } else {
            m_pDelegate->touchesEnded(&set, nullptr);
        }
    }
}

void CCEGLViewProtocol::handleTouchesEnd(int num, const int64_t ids[], const float xs[], const float ys[]) {
    getSetOfTouchesEndOrCancel(num, ids, xs, ys, false);
}

void CCEGLViewProtocol::handleTouchesCancel(int num, const int64_t ids[], const float xs[], const float ys[]) {
    getSetOfTouchesEndOrCancel(num, ids, xs, ys, true);
}

}  // namespace q2d
