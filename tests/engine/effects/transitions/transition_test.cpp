// Scene transitions run through the director: what each family shows half-way (both scenes for the
// moving kinds, the colour for the fade, one scene for flips and splits) and that every one ends
// on the new scene, reset to its place.
#include <gtest/gtest.h>

#include <functional>

#include "engine/effects/transitions/CCTransition.h"
#include "engine/effects/transitions/CCTransitionPageTurn.h"
#include "engine/effects/transitions/CCTransitionProgress.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/CCScheduler.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;


using Factory = std::function<q2d::CCScene*(float, q2d::CCScene*)>;

class TransitionTest : public RenderTest {
protected:
    // A scene holding one 64 by 64 layer of a single colour, filling the target that shown()
    // counts.
    static q2d::CCScene* coloured(const q2d::ccColor4B& colour) {
        q2d::CCScene* scene = q2d::CCScene::create();
        scene->addChild(q2d::CCLayerColor::create(colour, 64, 64));
        return scene;
    }
    // Red out scene running, a transition of 1 s to the blue in scene installed and entered.
    q2d::CCScene* start(const Factory& make) {
        out = coloured(q2d::ccColor4B{255, 0, 0, 255});
        in = coloured(q2d::ccColor4B{0, 0, 255, 255});
        director->runWithScene(out);
        // Switches to the scene just given to the director, so it is the running one before the
        // transition replaces it.
        director->setNextScene();
        q2d::CCScene* transition = make(1.0f, in);
        EXPECT_NE(transition, nullptr);
        director->replaceScene(transition);
        director->setNextScene();
        // The first tick after a start counts as no time.
        tick(0.1f);
        return transition;
    }
    // Drives the director's scheduler by the given seconds without drawing a frame.
    void tick(float seconds) { director->getScheduler()->update(seconds); }
    // What the running scene shows now.
    std::vector<Pixel> shown() { return pixels(render({director->getRunningScene()})); }
    // How many pixels equal colour exactly.
    static int count(const std::vector<Pixel>& all, const Pixel& colour) {
        int n = 0;
        for (const Pixel& p : all) n += p == colour ? 1 : 0;
        return n;
    }
    // Runs past the end; the new scene must then be the running one, whole and in place.
    void expectEndsOnTheNewScene() {
        // 1.1 s in all reaches past the 1 s duration even with the first tick counting as none;
        // setNextScene then switches to the scene the transition hands over.
        tick(1.0f);
        tick(0.1f);
        director->setNextScene();
        ASSERT_EQ(director->getRunningScene(), in);
        // The transition must undo every property it animated on the in scene, or the new scene
        // would start moved, scaled or hidden.
        EXPECT_TRUE(in->isVisible());
        EXPECT_EQ(in->getPosition().x, 0);
        EXPECT_EQ(in->getPosition().y, 0);
        EXPECT_EQ(in->getScale(), 1.0f);
        EXPECT_EQ(in->getRotation(), 0.0f);
        // Every one of the 64 * 64 pixels blue means the in scene covers the whole target.
        EXPECT_EQ(count(shown(), kBlue), 64 * 64);
    }

    // Set by start; compared with the running scene and inspected after the end.
    q2d::CCScene* out = nullptr;
    q2d::CCScene* in = nullptr;
};

// Adapts T::create(duration, scene) to Factory so one case table can hold every family with that
// signature.
template <class T>
Factory factory() {
    return [](float d, q2d::CCScene* s) -> q2d::CCScene* { return T::create(d, s); };
}

struct HalfWayCase {
    const char* name;
    Factory make;
    // Pixels of the out (red) and in (blue) scene wanted half-way: both, or only one of them.
    bool outShows;
    bool inShows;
    // Seconds into the 1 s transition at which pixels are sampled; the one-scene kinds are checked
    // before or after their switch.
    float when;
};

class TransitionHalfWayTest : public TransitionTest, public ::testing::WithParamInterface<HalfWayCase> {};

TEST_P(TransitionHalfWayTest, ShowsWhatTheKindShowsAndEndsOnTheNewScene) {
    const HalfWayCase& c = GetParam();
    start(c.make);
    // The first tick counted as no time, so c.when is the whole time elapsed.
    tick(c.when);
    const std::vector<Pixel> all = shown();
    // Only whether any exact red or blue pixel appears is checked, not how many.
    EXPECT_EQ(count(all, kRed) > 0, c.outShows) << count(all, kRed) << " red pixels";
    EXPECT_EQ(count(all, kBlue) > 0, c.inShows) << count(all, kBlue) << " blue pixels";
    expectEndsOnTheNewScene();
}

INSTANTIATE_TEST_SUITE_P(
    Families, TransitionHalfWayTest,
    ::testing::Values(HalfWayCase{"MoveInL", factory<q2d::CCTransitionMoveInL>(), true, true, 0.5f},
                      HalfWayCase{"MoveInT", factory<q2d::CCTransitionMoveInT>(), true, true, 0.5f},
                      HalfWayCase{"SlideInR", factory<q2d::CCTransitionSlideInR>(), true, true, 0.5f},
                      HalfWayCase{"SlideInB", factory<q2d::CCTransitionSlideInB>(), true, true, 0.5f},
                      HalfWayCase{"ShrinkGrow", factory<q2d::CCTransitionShrinkGrow>(), true, true, 0.2f},
                      HalfWayCase{"RotoZoom", factory<q2d::CCTransitionRotoZoom>(), false, true, 0.75f},
                      HalfWayCase{"JumpZoom", factory<q2d::CCTransitionJumpZoom>(), false, true, 0.75f},
                      HalfWayCase{"CrossFade", factory<q2d::CCTransitionCrossFade>(), false, false, 0.5f},
                      HalfWayCase{"TurnOffTiles", factory<q2d::CCTransitionTurnOffTiles>(), true, true, 0.5f},
                      HalfWayCase{"FadeTR", factory<q2d::CCTransitionFadeTR>(), true, true, 0.5f},
                      HalfWayCase{"FadeDown", factory<q2d::CCTransitionFadeDown>(), true, true, 0.5f},
                      // The flips and splits show one scene at a time.
                      HalfWayCase{"FlipX", factory<q2d::CCTransitionFlipX>(), true, false, 0.25f},
                      HalfWayCase{"FlipYLate", factory<q2d::CCTransitionFlipY>(), false, true, 0.75f},
                      HalfWayCase{"ZoomFlipAngular", factory<q2d::CCTransitionZoomFlipAngular>(), true, false, 0.25f},
                      HalfWayCase{"SplitCols", factory<q2d::CCTransitionSplitCols>(), true, false, 0.25f},
                      HalfWayCase{"SplitRowsLate", factory<q2d::CCTransitionSplitRows>(), false, true, 0.75f},
                      HalfWayCase{"PageTurn",
                                  [](float d, q2d::CCScene* s) -> q2d::CCScene* {
                                      // PageTurn's create takes a third argument, false here; the
                                      // backwards form is tested on its own below.
                                      return q2d::CCTransitionPageTurn::create(d, s, false);
                                  },
                                  true, true, 0.5f},
                      HalfWayCase{"ProgressRadialCCW", factory<q2d::CCTransitionProgressRadialCCW>(), true, true, 0.5f},
                      HalfWayCase{"ProgressHorizontal", factory<q2d::CCTransitionProgressHorizontal>(), true, true,
                                  0.5f},
                      HalfWayCase{"ProgressInOut", factory<q2d::CCTransitionProgressInOut>(), true, true, 0.5f}),
    [](const ::testing::TestParamInfo<HalfWayCase>& info) { return info.param.name; });

TEST_F(TransitionTest, FadeShowsItsColourHalfWay) {
    start([](float d, q2d::CCScene* s) -> q2d::CCScene* {
        return q2d::CCTransitionFade::create(d, s, q2d::ccColor3B{0, 255, 0});
    });
    tick(0.5f);
    // Half-way the fade colour fills all 64 * 64 pixels, showing neither scene.
    EXPECT_EQ(count(shown(), Pixel{0, 255, 0, 255}), 64 * 64);
    expectEndsOnTheNewScene();
}

TEST_F(TransitionTest, CrossFadeMixesBothScenesHalfWay) {
    start(factory<q2d::CCTransitionCrossFade>());
    tick(0.5f);
    // The out picture at half opacity over the in picture.
    const Pixel p = shown().at(32 * 64 + 32);
    // Red and blue channels each near half of 255, within 3.
    EXPECT_NEAR(p[0], 128, 3);
    EXPECT_NEAR(p[2], 128, 3);
    expectEndsOnTheNewScene();
}

TEST_F(TransitionTest, SlidesDrawTheOutSceneOnTopOnlyForLeftAndTop) {
    start(factory<q2d::CCTransitionSlideInL>());
    // The running scene is the transition itself, so it can be asked which scene draws on top.
    EXPECT_FALSE(static_cast<q2d::CCTransitionBase*>(director->getRunningScene())->isInSceneOnTop());
    // Made without being run; only its drawing order is checked.
    q2d::CCTransitionBase* right = q2d::CCTransitionSlideInR::create(1, coloured(q2d::ccColor4B{0, 0, 0, 255}));
    EXPECT_TRUE(right->isInSceneOnTop());
    EXPECT_FALSE(q2d::CCTransitionSlideInT::create(1, coloured(q2d::ccColor4B{0, 0, 0, 255}))->isInSceneOnTop());
}

TEST_F(TransitionTest, TouchesAreOffWhileTheTransitionRuns) {
    start(factory<q2d::CCTransitionMoveInL>());
    // Touches stay off while the transition runs and come back once it ends.
    EXPECT_FALSE(director->getTouchDispatcher()->isDispatchEvents());
    expectEndsOnTheNewScene();
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(TransitionTest, WithoutARunningSceneTheOutSceneIsANewEmptyOne) {
    in = coloured(q2d::ccColor4B{0, 0, 255, 255});
    // No scene is running, so the transition must make an empty out scene of its own.
    q2d::CCTransitionBase* transition = q2d::CCTransitionMoveInR::create(1, in);
    ASSERT_NE(transition, nullptr);
    EXPECT_NE(transition->getOutScene(), nullptr);
    director->runWithScene(transition);
    director->setNextScene();
    tick(0.1f);
    expectEndsOnTheNewScene();
}

TEST_F(TransitionTest, AMissingOrRunningInSceneIsRefusedByEveryFactory) {
    std::string log = captured([&] {
        // Each refusal logs once, giving four messages for the four factories.
        EXPECT_EQ(q2d::CCTransitionMoveInL::create(1, nullptr), nullptr);
        EXPECT_EQ(q2d::CCTransitionFade::create(1, nullptr), nullptr);
        EXPECT_EQ(q2d::CCTransitionFlipX::create(1, nullptr), nullptr);
        EXPECT_EQ(q2d::CCTransitionPageTurn::create(1, nullptr, true), nullptr);
    });
    EXPECT_EQ(occurrences(log, "the incoming scene is null"), 4);
    out = coloured(q2d::ccColor4B{255, 0, 0, 255});
    director->runWithScene(out);
    director->setNextScene();
    // Passing the running scene as the incoming one is refused as well.
    log = captured([&] { EXPECT_EQ(q2d::CCTransitionCrossFade::create(1, out), nullptr); });
    EXPECT_EQ(occurrences(log, "the incoming scene is the running scene"), 1);
}

TEST_F(TransitionTest, PageTurnBackwardsCurlsTheInSceneInOnTop) {
    q2d::CCScene* transition = start([](float d, q2d::CCScene* s) -> q2d::CCScene* {
        return q2d::CCTransitionPageTurn::create(d, s, true);
    });
    // Backwards, the page turn draws the in scene on top.
    EXPECT_TRUE(static_cast<q2d::CCTransitionBase*>(transition)->isInSceneOnTop());
    tick(0.5f);
    const std::vector<Pixel> all = shown();
    EXPECT_GT(count(all, kRed), 0);
    EXPECT_GT(count(all, kBlue), 0);
    expectEndsOnTheNewScene();
}

TEST_F(TransitionTest, EndingTheDirectorMidWayReleasesBothScenes) {
    start(factory<q2d::CCTransitionSlideInL>());
    tick(0.5f);
    // The test's own retains keep both scenes alive past the director so their counts can be read.
    out->retain();
    in->retain();
    quorvex_test::destroyDirector();
    // Pops the pool stack so pending autoreleases are applied; a count of 1 left means the
    // director and transition released all theirs.
    q2d::CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(out->retainCount(), 1u);
    EXPECT_EQ(in->retainCount(), 1u);
    out->release();
    in->release();
}

TEST_F(TransitionTest, TheBareProgressBaseSwitchesAtOnce) {
    start(factory<q2d::CCTransitionProgress>());
    // The bare progress base switches at its first tick.
    tick(0.01f);
    director->setNextScene();
    EXPECT_EQ(director->getRunningScene(), in);
}

TEST_F(TransitionTest, TheTileGridFollowsTheWindowsProportion) {
    director->setWinSizeInPoints(q2d::CCSize(1280, 720));
    // The expected widths equal 12 times width over height, rounded down: 1280 / 720 * 12 is 21.3
    // and 720 / 1280 * 12 is 6.75.
    EXPECT_EQ(q2d::ccTransitionTileGrid().width, 21);
    EXPECT_EQ(q2d::ccTransitionTileGrid().height, 12);
    director->setWinSizeInPoints(q2d::CCSize(720, 1280));
    EXPECT_EQ(q2d::ccTransitionTileGrid().width, 6);
}

}  // namespace
