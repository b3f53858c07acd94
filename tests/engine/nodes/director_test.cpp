/*
 * Runs the shared director through whole frames against a fake clock and fake seams. It checks
 * frame-time limits, pausing, scene-stack changes, the purge at shutdown, configuration defaults,
 * coordinate conversion and statistics labels. Each test gets a fresh director from EngineTest,
 * with a RecordingApplication installed as the application hooks so endings and animation
 * intervals can be counted. Scenes are LoggingScene instances that append "name.event" strings to
 * the fixture's log. Most tests clear the log, make a change, run one frame with runFrame(-1) so
 * the director measures the time itself, and then compare the log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base/CCConfiguration.h"
#include "engine/base/CCString.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/CCTransitionScene.h"
#include "tests/engine/nodes/engine_fixture.h"

using namespace q2d;
using q2d_test::EngineTest;
using q2d_test::FakeClock;

namespace {

// Stands in for the application hooks: it counts each onApplicationEnding call and keeps every
// interval passed to setAnimationInterval in order, so a test can read the last one.
class RecordingApplication : public CCApplicationHooks {
public:
    void onApplicationEnding() override { endings++; }
    void setAnimationInterval(double interval) override { intervals.push_back(interval); }
    int endings = 0;
    std::vector<double> intervals;
};

// A scene that logs its lifecycle under a name.
template <typename Base>
class LoggingScene : public Base {
public:
    // The log pointer is not owned; the fixture's log member lives until after TearDown has
    // destroyed the director.
    LoggingScene(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    // Follows the engine's create pattern of init then autorelease, so the pool owns the new scene
    // until the director or the test retains it.
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene(name, log);
        scene->init();
        scene->autorelease();
        return scene;
    }
    // Each entry is logged before the base call, so the log keeps the order in which the director
    // sent the notifications.
    void onEnter() override {
        m_log->push_back(m_name + ".enter");
        Base::onEnter();
    }
    void onExit() override {
        m_log->push_back(m_name + ".exit");
        Base::onExit();
    }
    void cleanup() override {
        m_log->push_back(m_name + ".cleanup");
        Base::cleanup();
    }
    // Logs without calling Base::update, so an "x.update" entry means the scheduler called this
    // scene in that frame.
    void update(float dt) override { m_log->push_back(m_name + ".update"); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};
using Scene = LoggingScene<CCScene>;
using Transition = LoggingScene<CCTransitionScene>;

class DirectorTest : public EngineTest {
protected:
    // The hooks are set before the director is fetched, and TearDown clears them before the base
    // destroys the director, so the hook pointer to this fixture's member is cleared before
    // TearDown finishes.
    void SetUp() override {
        EngineTest::SetUp();
        CCApplicationHooks::setShared(&application);
        director = CCDirector::sharedDirector();
    }
    void TearDown() override {
        CCApplicationHooks::setShared(nullptr);
        EngineTest::TearDown();
    }

    RecordingApplication application;
    CCDirector* director = nullptr;
    std::vector<std::string> log;
};

TEST_F(DirectorTest, FrameTimesFollowTheClockWithinLimits) {
    std::vector<float> imguiTimes;
    // Records each frame time handed to the ImGui seam, to show it stays above 0 even when the
    // director's delta is 0.
    ccEngineSeams().graphics.imguiNewFrame = [&](const CCSize&, float dt) { imguiTimes.push_back(dt); };
    director->runWithScene(Scene::create("s", &log));

    struct Case {
        const char* name;
        float frameTime;       // handed to runFrame; -1 measures
        double clockAdvance;   // seconds the clock moves before the frame
        float expectedDelta;
    };
    // The 0.5 s and 3 s cases fall back to 1/60 s, 0.1 s and 0.2 s are kept, and a negative time
    // becomes 0, whether it is passed in or comes from the clock moving back 1 s.
    const Case cases[] = {
        {"a 0.5 s frame counts as 1/60 s", 0.5f, 0.0, 0.016666668f},
        {"a 0.1 s frame stays 0.1 s", 0.1f, 0.0, 0.1f},
        {"measured 50 ms", -1.0f, 0.05, 0.05f},
        {"measured after a 3 s stall", -1.0f, 3.0, 0.016666668f},
        {"measured 0.2 s exactly stays", -1.0f, 0.2, 0.2f},
        {"clock going backwards gives 0", -1.0f, -1.0, 0.0f},
        {"negative frame time gives 0", -0.5f, 0.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FakeClock keeps its time in a static, so each advance adds to the last case's; the cases
        // that pass in a time advance by 0.
        FakeClock::advance(c.clockAdvance);
        director->runFrame(c.frameTime);
        EXPECT_FLOAT_EQ(director->getDeltaTime(), c.expectedDelta);
        ASSERT_FALSE(imguiTimes.empty());
        // Dear ImGui never gets a frame time of 0.
        EXPECT_GT(imguiTimes.back(), 0.0f);
    }

    // The zero-delta flag covers one frame only: a measured 50 ms frame still reports 0, and the
    // flag is clear afterwards.
    director->setNextDeltaTimeZero(true);
    FakeClock::advance(0.05);
    director->runFrame(-1.0f);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_FALSE(director->isNextDeltaTimeZero());
}

TEST_F(DirectorTest, PauseSlowsTheLoopStopsTheSchedulerAndResumeMeasuresFromResume) {
    Scene* scene = Scene::create("s", &log);
    director->runWithScene(scene);
    // With priority 0 and not paused, the scene's update runs on each unpaused frame and shows as
    // "s.update".
    director->getScheduler()->scheduleUpdateForTarget(scene, 0, false);
    director->runFrame(-1.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);

    // Pausing slows the loop to 0.25 s per frame and passes that interval on to the application
    // hook.
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    EXPECT_DOUBLE_EQ(application.intervals.back(), 0.25);
    log.clear();
    director->runFrame(-1.0f);
    // The paused frame still counts toward the total, so after resume the total must be exactly
    // one more.
    const unsigned int framesWhilePaused = director->getTotalFrames();
    EXPECT_TRUE(log.empty());  // drawn, but nothing scheduled ran

    // Resume sets the delta to 0 and measures from that moment, so the next 0.03 s advance gives
    // 0.03 s rather than 0.18 s.
    FakeClock::advance(0.15);  // time spent paused does not count
    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FLOAT_EQ(director->getDeltaTime(), 0.0f);
    FakeClock::advance(0.03);
    director->runFrame(-1.0f);
    EXPECT_NEAR(director->getDeltaTime(), 0.03f, 1e-5f);
    EXPECT_EQ(log, (std::vector<std::string>{"s.update"}));
    EXPECT_EQ(director->getTotalFrames(), framesWhilePaused + 1);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirectorOnce) {
    // The fake view reports a 480 x 320 design resolution, and each call to its end seam is
    // counted.
    ccEngineSeams().view.getDesignResolutionSize = [](CCEGLView*) { return CCSize(480, 320); };
    int viewEnds = 0;
    ccEngineSeams().view.end = [&](CCEGLView*) { viewEnds++; };
    director->setOpenGLView(q2d_test::fakeView());
    director->runWithScene(Scene::create("only", &log));
    director->runFrame(-1.0f);

    // Popping the only scene starts the ending at once and calls onApplicationEnding; the end()
    // and popToSceneStackLevel(0) that follow must not call it a second time.
    director->popScene();
    EXPECT_TRUE(director->isEnding());
    EXPECT_EQ(application.endings, 1);
    director->end();
    director->popToSceneStackLevel(0);
    EXPECT_EQ(application.endings, 1);
    EXPECT_TRUE(CCDirector::sharedDirectorExists());

    // The purge comes with the next main-loop step.
    log.clear();
    // The purge runs inside this frame: the director is gone afterwards, the view is ended once,
    // and the last scene gets exit then cleanup.
    director->runFrame(-1.0f);
    EXPECT_FALSE(CCDirector::sharedDirectorExists());
    EXPECT_EQ(viewEnds, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"only.exit", "only.cleanup"}));
    EXPECT_EQ(application.endings, 1);
}

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame) {
    // For each step, apply changes the stack, depth is checked straight away, and frame is the log
    // expected from the runFrame that follows.
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> frame;
        unsigned int depth;
    };
    Scene* a = Scene::create("a", &log);
    Scene* b = Scene::create("b", &log);
    Scene* c = Scene::create("c", &log);
    Scene* d = Scene::create("d", &log);
    // Kept alive across frames: each frame drains the autorelease pool.
    for (Scene* scene : {a, b, c, d}) {
        scene->retain();
    }
    const Step steps[] = {
        {"run a", [&] { director->runWithScene(a); }, {"a.enter"}, 1},
        {"push b: a is not cleaned up", [&] { director->pushScene(b); }, {"a.exit", "b.enter"}, 2},
        {"replace b by c: b is cleaned up", [&] { director->replaceScene(c); }, {"b.exit", "b.cleanup", "c.enter"}, 2},
        {"push d", [&] { director->pushScene(d); }, {"c.exit", "d.enter"}, 3},
        {"pop to level 5 of 3 changes nothing", [&] { director->popToSceneStackLevel(5); }, {}, 3},
        {"pop to root", [&] { director->popToRootScene(); },
         // c was no longer running; the old running scene hears its exit again at the switch.
         {"d.exit", "d.cleanup", "c.cleanup", "d.exit", "a.enter"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        log.clear();
        step.apply();
        // The depth changes as soon as the call returns, but the notifications wait for runFrame,
        // so the depth is read before the frame and the log after it.
        EXPECT_EQ(director->getSceneStackDepth(), step.depth);
        director->runFrame(-1.0f);
        EXPECT_EQ(log, step.frame);
    }
    // After popToRootScene the first scene runs again and the director is not ending, unlike after
    // popping the last scene.
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_FALSE(director->isEnding());
    for (Scene* scene : {a, b, c, d}) {
        // Balances the retains taken before the steps.
        scene->release();
    }
}

TEST_F(DirectorTest, TransitionsSendTheirScenesNotificationsThemselves) {
    Scene* a = Scene::create("a", &log);
    director->runWithScene(a);
    director->runFrame(-1.0f);

    log.clear();
    director->replaceScene(Transition::create("t", &log));
    director->runFrame(-1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.enter"}));  // a keeps running under the transition

    log.clear();
    // Replacing the transition sends it exit and cleanup like any replaced scene.
    director->replaceScene(Scene::create("b", &log));
    director->runFrame(-1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"t.exit", "t.cleanup"}));  // b's entry is the transition's
}

TEST_F(DirectorTest, DefaultsComeFromTheConfiguration) {
    // With no configuration keys set, the director uses the 3D projection and 60 frames per
    // second, and hides statistics.
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection3D);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(director->isDisplayStats());

    // The old director is destroyed before the keys are set; the one fetched afterwards uses both
    // values, and "30" gives an interval of 1/30 s.
    q2d_test::destroyDirector();
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    conf->setObject("q2d.gl.projection", CCString::create("2d"));
    conf->setObject("q2d.fps", CCString::create("30"));
    CCDirector* configured = CCDirector::sharedDirector();
    EXPECT_EQ(configured->getProjection(), kCCDirectorProjection2D);
    EXPECT_DOUBLE_EQ(configured->getAnimationInterval(), 1.0 / 30.0);

    ::testing::internal::CaptureStdout();
    // An unknown projection is logged to stdout but still stored, as the getter returning 7 shows.
    configured->setProjection(static_cast<ccDirectorProjection>(7));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "q2d: Director: unrecognized projection\n");
    EXPECT_EQ(configured->getProjection(), 7);
}

TEST_F(DirectorTest, ConvertsBetweenViewAndGLCoordinatesInBothProjections) {
    q2d_test::installFakeView(480, 320);
    std::vector<float> viewport;
    ccEngineSeams().view.setViewPortInPoints = [&](CCEGLView*, float x, float y, float w, float h) {
        viewport = {x, y, w, h};
    };
    // Setting the view also sets a viewport over the whole 480 x 320 window, which the seam above
    // captures.
    director->setOpenGLView(q2d_test::fakeView());
    EXPECT_EQ(viewport, (std::vector<float>{0, 0, 480, 320}));
    EXPECT_FLOAT_EQ(director->getWinSize().width, 480.0f);
    // The 3D eye distance is the height divided by 1.1566: 320 / 1.1566 is about 276.7.
    EXPECT_NEAR(director->getZEye(), 320.0f / 1.1566f, 1e-3f);

    director->setProjection(kCCDirectorProjection2D);
    // In 2D the conversion only flips y about the 320-point height: (0, 0) becomes (0, 320) and
    // (120, 80) becomes (120, 240).
    const CCPoint topLeft = director->convertToGL(CCPoint(0, 0));
    EXPECT_NEAR(topLeft.x, 0.0f, 0.01f);
    EXPECT_NEAR(topLeft.y, 320.0f, 0.01f);
    const CCPoint inside = director->convertToGL(CCPoint(120, 80));
    EXPECT_NEAR(inside.x, 120.0f, 0.01f);
    EXPECT_NEAR(inside.y, 240.0f, 0.01f);

    // The 3D eye distance (height / 1.1566) shows a little more than the window at the screen
    // plane: only the centre is fixed, and the two conversions undo each other.
    director->setProjection(kCCDirectorProjection3D);
    const CCPoint centre = director->convertToGL(CCPoint(240, 160));
    EXPECT_NEAR(centre.x, 240.0f, 0.01f);
    EXPECT_NEAR(centre.y, 160.0f, 0.01f);
    // In both projections, converting a corner or an inner point to GL and back must return it
    // within 0.01.
    for (ccDirectorProjection projection : {kCCDirectorProjection2D, kCCDirectorProjection3D}) {
        SCOPED_TRACE(projection);
        director->setProjection(projection);
        for (const CCPoint& ui : {CCPoint(0, 0), CCPoint(120, 80), CCPoint(480, 320)}) {
            const CCPoint back = director->convertToUI(director->convertToGL(ui));
            EXPECT_NEAR(back.x, ui.x, 0.01f);
            EXPECT_NEAR(back.y, ui.y, 0.01f);
        }
    }
}

TEST_F(DirectorTest, TheActionManagerRunsFirstEachFrameAndStopsAtThePurge) {
    // Logs each step and never ends.
    struct StepProbe : CCAction {
        std::vector<std::string>* log = nullptr;
        void step(float) override { log->push_back("actions.update"); }
        bool isDone() override { return false; }
    };
    CCActionManager* manager = director->getActionManager();
    ASSERT_NE(manager, nullptr);
    // The extra retain keeps the manager alive after the purge, so its retain count can still be
    // read.
    manager->retain();

    Scene* scene = Scene::create("s", &log);
    director->runWithScene(scene);
    // The scene is scheduled at kCCPriorityNonSystemMin, and the expected log below puts the
    // action manager's step before the scene's update.
    director->getScheduler()->scheduleUpdateForTarget(scene, kCCPriorityNonSystemMin, false);
    director->runFrame(-1.0f);
    // The action holds one reference from new; it keeps stepping after this release, so running it
    // took a reference of its own.
    auto* probe = new StepProbe();
    probe->log = &log;
    scene->runAction(probe);
    probe->release();
    log.clear();
    director->runFrame(-1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"actions.update", "s.update"}));

    // The purge cleans the scene up, which drops its actions; nothing else holds the manager.
    q2d_test::destroyDirector();
    EXPECT_EQ(manager->retainCount(), 1u);
    manager->release();
}

TEST_F(DirectorTest, ThePurgeCleansUpTheScenesWaitingBelowSoTheirActionsLetThemGo) {
    struct Forever : CCAction {
        bool isDone() override { return false; }
    };
    Scene* below = Scene::create("below", &log);
    // Retained so that its count can be read after the purge.
    below->retain();
    director->runWithScene(below);
    director->runFrame(-1.0f);
    auto* action = new Forever();
    below->runAction(action);
    action->release();
    // Pushing top already sent below its exit, so at the purge below gets only cleanup, while top
    // gets exit and cleanup.
    director->pushScene(Scene::create("top", &log));
    director->runFrame(-1.0f);

    log.clear();
    q2d_test::destroyDirector();
    EXPECT_EQ(log, (std::vector<std::string>{"top.exit", "top.cleanup", "below.cleanup"}));
    // Held only by the test: the action and the stack have let it go.
    EXPECT_EQ(below->retainCount(), 1u);
    below->release();
}

TEST_F(DirectorTest, StatisticsLabelsAreMadeThroughTheSeamAndFailuresLogged) {
    q2d_test::installFakeView(480, 640);
    // The label seam's lambda captures nothing, so the attempt count is a static, reset here
    // because a static keeps its value from an earlier run.
    static int attempts = 0;
    attempts = 0;
    ccEngineSeams().graphics.createStatsLabels = [](CCNode*[3]) {
        ++attempts;
        return false;
    };
    director->setOpenGLView(q2d_test::fakeView());
    // Setting the view while statistics are hidden makes no labels.
    EXPECT_EQ(attempts, 0) << "hidden statistics make no labels on the way to the first frame";
    director->runWithScene(Scene::create("first", &log));
    director->setDisplayStats(true);
    ::testing::internal::CaptureStdout();
    // Three frames with statistics shown make a single failed attempt, and it is logged once.
    for (int i = 0; i < 3; ++i) {
        FakeClock::advance(0.02);
        director->runFrame(-1.0f);
    }
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Fails: init fps_images\n"), std::string::npos);
    EXPECT_EQ(attempts, 1) << "a failure is not tried again every frame";
    director->setDisplayStats(false);

    std::vector<std::string> texts;
    // This seam fills all three label slots and succeeds; every text set on a label is recorded by
    // the next seam.
    ccEngineSeams().graphics.createStatsLabels = [](CCNode* labels[3]) {
        for (int i = 0; i < 3; ++i) {
            labels[i] = new CCNode();
        }
        return true;
    };
    ccEngineSeams().graphics.setStatsLabelString = [&](CCNode*, const char* text) { texts.push_back(text); };
    director->setContentScaleFactor(2.0f);
    director->setDisplayStats(true);
    // Thirty frames of 0.02 s: 1 / 0.02 gives 50 frames per second, shown as "50.0" in the second
    // of the three texts set.
    for (int i = 0; i < 30; ++i) {
        FakeClock::advance(0.02);
        director->runFrame(-1.0f);
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "50.0");  // frames per second
    EXPECT_NEAR(director->getFrameRate(), 50.0f, 0.01f);
}

}  // namespace
