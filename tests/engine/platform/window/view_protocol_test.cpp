// The design resolution policies, the initial window rectangle, viewport and scissor in points,
// and the touch table.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/window/CCEGLView.h"
#include "tests/engine/platform/window/window_fixture.h"

namespace {

using q2d::CCEGLViewProtocol;
using q2d::CCRect;
using q2d::CCSize;
using window_test::WindowTest;

// One row of expectations for a policy: the scales, the design size after the policy adjusts it,
// the viewport in frame pixels, and the visible size and origin in design points.
struct PolicyCase {
    const char* name;
    q2d::ResolutionPolicy policy;
    float scaleX;
    float scaleY;
    CCSize design;
    CCRect viewport;
    CCSize visibleSize;
    q2d::CCPoint visibleOrigin;
};

// A 1280x720 surface showing a 1024x768 design.
TEST_F(WindowTest, DesignResolutionPolicies) {
    // 1280/1024 is 1.25 and 720/768 is 0.9375; exact fit keeps both. No border takes the larger,
    // so the viewport is 1280x960 at y (720-960)/2 = -120, and the visible area is 1280/1.25 by
    // 720/1.25 = 1024x576 from y (768-576)/2 = 96. Show all takes the smaller: a 960x720 viewport
    // at x (1280-960)/2 = 160.
    const PolicyCase cases[] = {
        {"exact fit", q2d::kResolutionExactFit, 1.25f, 0.9375f, CCSize(1024, 768), CCRect(0, 0, 1280, 720),
         CCSize(1024, 768), q2d::CCPoint(0, 0)},
        {"no border", q2d::kResolutionNoBorder, 1.25f, 1.25f, CCSize(1024, 768), CCRect(0, -120, 1280, 960),
         CCSize(1024, 576), q2d::CCPoint(0, 96)},
        {"show all", q2d::kResolutionShowAll, 0.9375f, 0.9375f, CCSize(1024, 768), CCRect(160, 0, 960, 720),
         CCSize(1024, 768), q2d::CCPoint(0, 0)},
        {"fixed height", q2d::kResolutionFixedHeight, 0.9375f, 0.9375f, CCSize(1366, 768),
         CCRect(-0.3125f, 0, 1280.625f, 720), CCSize(1366, 768), q2d::CCPoint(0, 0)},
        {"fixed width", q2d::kResolutionFixedWidth, 1.25f, 1.25f, CCSize(1024, 576), CCRect(0, 0, 1280, 720),
         CCSize(1024, 576), q2d::CCPoint(0, 0)},
    };
    q2d::CCEGLView* view = openView();
    ASSERT_NE(view, nullptr);
    // Fixed height keeps 0.9375 and widens the design: 1280/0.9375 is 1365.33, expected as 1366,
    // so the viewport is 1366*0.9375 = 1280.625 wide at x -0.3125. Fixed width keeps 1.25 and
    // shortens the design to 720/1.25 = 576.
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is set again each time so every case starts from the same 1280x720 surface.
        view->frameSizeChanged(1280, 720);
        view->setDesignResolutionSize(1024, 768, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.design.width);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.design.height);
        // Compared within a tolerance because the fixed height viewport carries fractions.
        EXPECT_NEAR(view->getViewPortRect().origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(view->getViewPortRect().origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(view->getViewPortRect().size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(view->getViewPortRect().size.height, c.viewport.size.height, 1e-3);
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 1e-3);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 1e-3);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-3);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-3);
        EXPECT_EQ(view->getResolutionPolicy(), c.policy);
        // The director lays scenes out in the design size.
        EXPECT_FLOAT_EQ(q2d::CCDirector::sharedDirector()->getWinSize().width, c.design.width);
    }
}

// A zero width or height is ignored whole: the scale stays 800/400 = 2 and the policy stays show
// all from the first call.
TEST_F(WindowTest, ZeroDesignSizeChangesNothing) {
    q2d::CCEGLView* view = openView();
    ASSERT_NE(view, nullptr);
    view->frameSizeChanged(800, 600);
    view->setDesignResolutionSize(400, 300, q2d::kResolutionShowAll);
    view->setDesignResolutionSize(0, 300, q2d::kResolutionExactFit);
    view->setDesignResolutionSize(400, 0, q2d::kResolutionExactFit);
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_EQ(view->getResolutionPolicy(), q2d::kResolutionShowAll);
}

// Three quarters of 1920x1080 is 1440x810 at ((1920-1440)/2, (1080-810)/2) = (240, 135). On a
// 1280x1024 monitor at x 1920 it is 960x768 at (1920+160, 128).
TEST_F(WindowTest, InitialWindowRectangle) {
    // Nothing stored: three quarters of a 1920x1080 screen, centred.
    CCRect rect = CCEGLViewProtocol::getInitialWindowRect();
    EXPECT_TRUE(rect.equals(CCRect(240, 135, 1440, 810))) << rect.origin.x << "," << rect.origin.y;

    // A stored rectangle without a height counts as none; one with a size is taken as it is.
    CCEGLViewProtocol::setInitialWindowRect(CCRect(10, 20, 800, 0));
    EXPECT_TRUE(CCEGLViewProtocol::getInitialWindowRect().equals(CCRect(240, 135, 1440, 810)));
    CCEGLViewProtocol::setInitialWindowRect(CCRect(10, 20, 800, 600));
    EXPECT_TRUE(CCEGLViewProtocol::getInitialWindowRect().equals(CCRect(10, 20, 800, 600)));

    // A window side the window system opens, and one more: that one is refused with its line and
    // gone, so the first placement is used now and at every later ask.
    CCEGLViewProtocol::setInitialWindowRect(CCRect(0, 0, 16384, 800));
    // A side of 16384 is kept as stored; 16385 on either side is refused.
    EXPECT_TRUE(CCEGLViewProtocol::getInitialWindowRect().equals(CCRect(0, 0, 16384, 800)));
    for (const CCRect& too_large : {CCRect(0, 0, 16385, 800), CCRect(0, 0, 800, 16385), CCRect(10, 20, 50000, 50000)}) {
        CCEGLViewProtocol::setInitialWindowRect(too_large);
        // Output is captured only around the first get after storing, so the refusal is reported
        // when the rectangle is read, not when it is set.
        testing::internal::CaptureStdout();
        const CCRect first = CCEGLViewProtocol::getInitialWindowRect();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("cannot be opened; the first placement is used"), std::string::npos) << log;
        EXPECT_TRUE(first.equals(CCRect(240, 135, 1440, 810))) << first.size.width << "x" << first.size.height;
        EXPECT_TRUE(CCEGLViewProtocol::storedInitialWindowRect().equals(q2d::CCRectZero));
        EXPECT_TRUE(CCEGLViewProtocol::getInitialWindowRect().equals(CCRect(240, 135, 1440, 810)));
    }

    // On a second monitor the rectangle is centred on that monitor.
    EXPECT_TRUE(CCEGLViewProtocol::initialWindowRectOnScreen(q2d::CCRectZero, CCRect(1920, 0, 1280, 1024))
                    .equals(CCRect(2080, 128, 960, 768)));
}

// A stored place on no display (a monitor unplugged, or a place typed once) comes back onto the
// primary display; one that shows at least a sliver stays where the player put it.
TEST(WindowPlacement, APlaceOnNoDisplayMovesOntoThePrimaryOne) {
    // Two displays side by side: the primary at the origin and a second to its right.
    const std::vector<CCRect> two = {CCRect(0, 0, 1920, 1080), CCRect(1920, 0, 1280, 1024)};
    struct CASE {
        const char* what;
        CCRect stored;
        CCRect expected;
    };
    const CASE cases[] = {
        {"inside the primary", CCRect(100, 100, 800, 600), CCRect(100, 100, 800, 600)},
        {"on the second display", CCRect(2000, 50, 800, 600), CCRect(2000, 50, 800, 600)},
        {"one pixel showing on the left edge", CCRect(-799, 10, 800, 600), CCRect(-799, 10, 800, 600)},
        {"touching the left edge only", CCRect(-800, 10, 800, 600), CCRect(560, 240, 800, 600)},
        {"far right of every display", CCRect(5000, 100, 800, 600), CCRect(560, 240, 800, 600)},
        {"below the displays", CCRect(100, 1080, 800, 600), CCRect(560, 240, 800, 600)},
        {"larger than the primary", CCRect(-9000, -9000, 2560, 1440), CCRect(0, 0, 1920, 1080)},
    };
    // A rectangle overlapping any display by at least a pixel stays; otherwise it is centred on
    // the primary, first in the list, at (1920-800)/2 = 560 and (1080-600)/2 = 240. At x -800 the
    // right edge is 0, touching without overlap, so it moves; at -799 one column shows and it
    // stays. One larger than the primary is clamped to the primary's whole rectangle.
    for (const CASE& c : cases) {
        const CCRect placed = CCEGLViewProtocol::keepOnDisplays(c.stored, two);
        EXPECT_TRUE(placed.equals(c.expected)) << c.what << ": " << placed.origin.x << "," << placed.origin.y << " "
                                               << placed.size.width << "x" << placed.size.height;
    }
    // Without display information nothing is moved.
    EXPECT_TRUE(CCEGLViewProtocol::keepOnDisplays(CCRect(5000, 0, 10, 10), {}).equals(CCRect(5000, 0, 10, 10)));
}

// A stored rectangle off every display is moved before the window is made, so createWindow
// receives 560, 240, 800, 600.
TEST_F(WindowTest, AStoredPlaceOffTheDesktopOpensOnIt) {
    CCEGLViewProtocol::setInitialWindowRect(CCRect(4000, 3000, 800, 600));
    q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(backend->count("createWindow"), 1);
    EXPECT_EQ(backend->calls[0].values, (std::vector<int>{560, 240, 800, 600}));
    CCEGLViewProtocol::setInitialWindowRect(q2d::CCRectZero);
}

TEST_F(WindowTest, TheWindowIsCreatedThereAndItsInsideIsTheFrame) {
    // Borders of 30 on top and 4 elsewhere make the inside 1440-4-4 = 1432 by 810-30-4 = 776,
    // which is the frame size, while the window rectangle keeps the outer 1440x810; a 640x480
    // minimum is set on the back end.
    backend->borderTop = 30;
    backend->borderLeft = backend->borderRight = backend->borderBottom = 4;
    q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(backend->count("createWindow"), 1);
    EXPECT_EQ(backend->calls[0].values, (std::vector<int>{240, 135, 1440, 810}));
    EXPECT_EQ(backend->title, "Q2dWin32");
    // The outer rectangle survives as it was asked for; the frame is the inside.
    EXPECT_TRUE(view->getWindowRect().equals(CCRect(240, 135, 1440, 810)));
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 1432.0f);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 776.0f);
    EXPECT_EQ(backend->minimumWidth, 640);
    EXPECT_EQ(backend->minimumHeight, 480);
    // Renaming changes the back end's title and what getViewName returns.
    view->setViewName("Quorvex - backbox");
    EXPECT_EQ(backend->title, "Quorvex - backbox");
    EXPECT_STREQ(view->getViewName(), "Quorvex - backbox");
}

// When the back end cannot create a window, no shared view is left and nothing is the window
// procedure target.
TEST_F(WindowTest, AFailedWindowLeavesNoView) {
    backend->failCreateWindow = true;
    EXPECT_EQ(q2d::CCEGLView::sharedOpenGLView(), nullptr);
    EXPECT_FALSE(q2d::CCEGLView::sharedOpenGLViewExists());
    EXPECT_EQ(q2d::CCEGLView::windowProcTarget(), nullptr);
}

TEST_F(WindowTest, ViewportAndScissorInPoints) {
    q2d::CCEGLView* view = openView();
    ASSERT_NE(view, nullptr);
    view->frameSizeChanged(1280, 720);
    // Show all at 0.9375 puts the viewport at x 160; points are scaled and shifted by that origin
    // into pixels.
    view->setDesignResolutionSize(1024, 768, q2d::kResolutionShowAll);
    view->setViewPortInPoints(0, 0, 1024, 768);
    // Points (0, 0, 1024, 768) become 160+0, 0, 1024*0.9375 = 960 and 768*0.9375 = 720.
    EXPECT_EQ(backend->viewport[0], 160);
    EXPECT_EQ(backend->viewport[1], 0);
    EXPECT_EQ(backend->viewport[2], 960);
    EXPECT_EQ(backend->viewport[3], 720);

    view->setScissorInPoints(100, 200, 300, 400);
    // Scissor 100, 200, 300, 400 scales to 93.75, 187.5, 281.25 and 375, expected with fractions
    // dropped: 160+93, 187, 281, 375.
    EXPECT_EQ(backend->scissorBox[0], 160 + 93);
    EXPECT_EQ(backend->scissorBox[1], 187);
    EXPECT_EQ(backend->scissorBox[2], 281);
    EXPECT_EQ(backend->scissorBox[3], 375);
    // Read back without rounding the points away by more than a pixel.
    const CCRect scissor = view->getScissorRect();
    EXPECT_NEAR(scissor.origin.x, 100, 1.1);
    EXPECT_NEAR(scissor.origin.y, 200, 1.1);
    EXPECT_NEAR(scissor.size.width, 300, 1.1);
    EXPECT_NEAR(scissor.size.height, 400, 1.1);
}

// Exact fit from 800x600 to 400x300 halves view coordinates, so (20, 40) is reported as (10, 20).
TEST_F(WindowTest, TouchesAreNumberedBySlotAndASixthIsRefused) {
    q2d::CCEGLView* view = openView();
    ASSERT_NE(view, nullptr);
    view->frameSizeChanged(800, 600);
    view->setDesignResolutionSize(400, 300, q2d::kResolutionExactFit);
    window_test::TouchRecorder recorder;
    view->setTouchDelegate(&recorder);

    // Ids are arbitrary numbers, including 0. Six at once is one more than the five slots, so the
    // last, id 10, is refused and five begin.
    const int64_t ids[6] = {100, 0, 7, 8, 9, 10};
    const float xs[6] = {0, 200, 400, 600, 780, 10};
    const float ys[6] = {0, 100, 200, 300, 580, 10};
    testing::internal::CaptureStdout();
    view->handleTouchesBegin(6, ids, xs, ys);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("The touches is more than MAX_TOUCHES, nUnusedIndex = -1"), std::string::npos);
    EXPECT_EQ(q2d::CCEGLViewProtocol::activeTouchCount(), 5);
    ASSERT_EQ(recorder.events.size(), 5u);

    // The five keep working: the second finger moves, then ends, and its slot is free again.
    recorder.events.clear();
    // Id 0 came second and so holds slot 1; the recorder prints the slot, not the id.
    const int64_t second = 0;
    const float x = 20;
    const float y = 40;
    view->handleTouchesMove(1, &second, &x, &y);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0], "moved 1@(10,20)");
    view->handleTouchesEnd(1, &second, &x, &y);
    EXPECT_EQ(recorder.events.back(), "ended 1@(10,20)");
    EXPECT_EQ(q2d::CCEGLViewProtocol::activeTouchCount(), 4);
    // Id 10, refused before, now begins in the freed slot 1.
    const int64_t sixth = 10;
    view->handleTouchesBegin(1, &sixth, &x, &y);
    EXPECT_EQ(recorder.events.back(), "began 1@(10,20)");

    // Unknown ids are logged and dispatch nothing.
    recorder.events.clear();
    // Id 55 never began, so move and cancel find no slot, log it and hand nothing to the delegate.
    const int64_t unknown = 55;
    testing::internal::CaptureStdout();
    view->handleTouchesMove(1, &unknown, &x, &y);
    view->handleTouchesCancel(1, &unknown, &x, &y);
    const std::string unknownLog = testing::internal::GetCapturedStdout();
    EXPECT_NE(unknownLog.find("if the index doesn't exist, it is an error"), std::string::npos);
    EXPECT_NE(unknownLog.find("touchesMoved: count = 0"), std::string::npos);
    EXPECT_NE(unknownLog.find("touchesEnded or touchesCancel: count = 0"), std::string::npos);
    EXPECT_TRUE(recorder.events.empty());
    // Detached before the recorder on the stack goes out of scope.
    view->setTouchDelegate(nullptr);
}

}  // namespace
