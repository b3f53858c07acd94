// The scroll view over stepped frames: the drag threshold, the glide that shrinks by 0.95 a frame,
// the spring back within the bounds, the offsets of a view that doesn't bounce, animated offsets,
// the zoom bounds and the clipping to the window.
#include <cmath>

#include "engine/base/CCArray.h"
#include "engine/extensions/CCScrollView.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;
using q2d::CCSize;

class SCROLL_LISTENER : public CCScrollViewDelegate {
public:
    void scrollViewDidScroll(CCScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(CCScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

class ScrollViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ccResetScrollViewHost();
    }
    // A 40 x 40 window at the window's lower-left corner onto a 40 x 200 column.
    CCScrollView* column(float contentHeight = 200) {
        CCScrollView* view = CCScrollView::create(CCSize(40, 40));
        view->setDirection(kCCScrollViewDirectionVertical);
        view->setContentSize(CCSize(40, contentHeight));
        return running(view);
    }
    // A drag down by 10 points after passing the threshold: the glide starts at -10 a frame.
    void flingDown() {
        press(20, 35);
        move(20, 25);  // passes the threshold; moves nothing
        move(20, 15);
        release(20, 15);
    }
    std::vector<float> glide(CCScrollView* view, int frames) {
        std::vector<float> ys;
        for (int i = 0; i < frames; ++i) {
            step(1.0f / 60.0f);
            ys.push_back(view->getContentOffset().y);
        }
        return ys;
    }
};

TEST_F(ScrollViewTest, ADragMovesOnlyPastItsThresholdAndNotOnTheFirstStep) {
    CCScrollView* view = column();
    press(20, 20);
    move(20, 26.9f);  // below 7 points (7/160 inch at 160 dpi)
    EXPECT_FALSE(view->isTouchMoved());
    move(30, 20);  // sideways: nothing in a vertical view
    EXPECT_FALSE(view->isTouchMoved());
    move(20, 27);  // exactly at the threshold: counts, moves nothing
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    move(20, 22);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -5);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);
    release(20, 22);
}

TEST_F(ScrollViewTest, TheGlideShrinksEachFrameAndSpringsBackWithinTheBounds) {
    CCScrollView* view = column();
    flingDown();
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -10);
    const std::vector<float> ys = glide(view, 120);
    // The scheduler starts the glide on the frame after the release; then each frame moves by
    // 0.95 of the frame before.
    EXPECT_FLOAT_EQ(ys[0], -10);
    EXPECT_FLOAT_EQ(ys[1], -20);
    EXPECT_NEAR(ys[2] - ys[1], -9.5f, 1e-4);
    EXPECT_NEAR(ys[3] - ys[2], -9.025f, 1e-4);
    // It stops once past the pull limit (0.2 of the view beyond the end) and springs back.
    float lowest = 0;
    for (float y : ys) lowest = std::min(lowest, y);
    EXPECT_LT(lowest, -160.0f);
    EXPECT_GE(lowest, -168.0f - 10.0f);
    EXPECT_FLOAT_EQ(ys.back(), -160.0f);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, AViewThatDoesNotBounceNeverLeavesItsOffsets) {
    CCScrollView* view = column();
    view->setBounceable(false);
    view->setContentOffset(CCPoint(0, -145));
    flingDown();  // -155, then a glide step of -10 would pass the end
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -155.0f);
    for (float y : glide(view, 60)) {
        EXPECT_GE(y, -160.0f);
        EXPECT_LE(y, 0.0f);
    }
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -160.0f);
    // Pulled up past the start, it holds at 0.
    press(20, 15);
    move(20, 25);
    move(20, 35);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -150.0f);
    view->setContentOffset(CCPoint(0, 30));
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0.0f);
    release(20, 35);
}

TEST_F(ScrollViewTest, AShortGlideStopsWhenItsStepIsAtMostOnePoint) {
    CCScrollView* view = column(2000);
    press(20, 30);
    move(20, 20);
    move(20, 18);  // a 2-point step
    release(20, 18);
    const std::vector<float> ys = glide(view, 60);
    // 2, 1.9, ... 1.0 after 14 frames: the moves add up and then stop.
    float moved = 0, stepSize = -2;
    for (int i = 0; i < 14; ++i) {
        moved += stepSize;
        stepSize *= 0.95f;
    }
    EXPECT_NEAR(ys.back(), -2 + moved, 0.05f);
    EXPECT_FLOAT_EQ(ys[30], ys.back());
}

TEST_F(ScrollViewTest, ContentShorterThanTheViewSettlesAtItsTop) {
    CCScrollView* view = column(20);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 20);  // top edge at the view's top
}

TEST_F(ScrollViewTest, AnAnimatedOffsetReportsEveryFrameAndOnceAtTheEnd) {
    CCScrollView* view = column();
    SCROLL_LISTENER listener;
    view->setDelegate(&listener);
    view->setContentOffset(CCPoint(0, -100), true);
    step(0.3f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -100);
    EXPECT_GE(listener.scrolls, 9);  // 0.15 s at 60 frames a second, and the end
    const int settled = listener.scrolls;
    step(0.1f);
    EXPECT_EQ(listener.scrolls, settled);
}

TEST_F(ScrollViewTest, TheZoomStaysWithinItsBounds) {
    CCScrollView* view = column();
    view->setZoomScale(2);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1);
    view->setMinMaxZoomScale(0.1f, 10);
    view->setZoomScale(20);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 10);
    view->setZoomScale(0.01f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.1f);
}

TEST_F(ScrollViewTest, TwoTouchesPinchAndAFourthIsRefused) {
    CCScrollView* view = column();
    view->setMinMaxZoomScale(0.1f, 10);
    q2d::CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
    q2d::CCTouch* touches[4];
    auto send = [&](int phase, int index, float x, float y) {
        touches[index]->setTouchInfo(index + 1, x, kWindow - y);
        q2d::CCSet* set = q2d::CCSet::create();
        set->addObject(touches[index]);
        if (phase == 0) dispatcher->touchesBegan(set, nullptr);
        if (phase == 1) dispatcher->touchesMoved(set, nullptr);
        if (phase == 2) dispatcher->touchesEnded(set, nullptr);
    };
    for (q2d::CCTouch*& touch : touches) touch = new q2d::CCTouch();
    send(0, 0, 10, 20);
    send(0, 1, 30, 20);
    EXPECT_FALSE(view->isDragging());
    send(1, 1, 40, 20);  // 20 points apart become 30
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.5f);
    send(0, 2, 20, 30);  // a third is taken but neither drags nor zooms
    send(0, 3, 25, 30);  // a fourth is refused
    EXPECT_EQ(view->getTouches()->count(), 3u);
    for (int i = 3; i >= 0; --i) send(2, i, 20, 20);
    EXPECT_EQ(view->getTouches()->count(), 0u);
    for (q2d::CCTouch* touch : touches) touch->release();
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndDrawingIsClippedToTheWindow) {
    CCScrollView* view = CCScrollView::create(CCSize(20, 20));
    view->setPosition(CCPoint(10, 10));
    q2d::CCLayerColor* fill = q2d::CCLayerColor::create(q2d::ccc4(255, 0, 0, 255), 64, 64);
    fill->setPosition(CCPoint(-10, -10));
    view->addChild(fill);
    EXPECT_EQ(fill->getParent(), view->getContainer());
    q2d::CCRenderTexture* target = render({view});
    EXPECT_EQ(pixel(target, 10, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(target, 29, 29), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(target, 9, 10)[3], 0);
    EXPECT_EQ(pixel(target, 30, 29)[3], 0);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
}

}  // namespace
