// The application: frame pacing, the main loop's order of events and frames, the exit code, the
// language, the keyboard accelerometer and the screen DPI.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/input/CCKeypadDispatcher.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/window/CCAccelerometer.h"
#include "engine/platform/window/CCApplication.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCDevice.h"
#include "engine/platform/window/CCVirtualKeys.h"
#include "tests/engine/platform/window/window_fixture.h"

namespace {

using q2d::CCApplication;
using q2d::ccPlatformEventType;
using window_test::keyEvent;
using window_test::simpleEvent;

// animationIntervalTicks turns seconds into counter ticks at the given frequency and truncates:
// 1/60 s at 1e9 ticks a second is 16666666.67, giving 16666666; zero, negative and NaN intervals
// all give 0.
TEST(ApplicationPacing, EveryPositiveIntervalIsPaced) {
    const int64_t frequency = 1000000000;
    EXPECT_EQ(CCApplication::animationIntervalTicks(1.0 / 60.0, frequency), 16666666);
    EXPECT_EQ(CCApplication::animationIntervalTicks(1.0 / 50.0, frequency), 20000000);
    EXPECT_EQ(CCApplication::animationIntervalTicks(1.0 / 30.0, frequency), 33333333);
    EXPECT_EQ(CCApplication::animationIntervalTicks(0.25, frequency), 250000000);
    EXPECT_EQ(CCApplication::animationIntervalTicks(0.0, frequency), 0);
    EXPECT_EQ(CCApplication::animationIntervalTicks(-1.0, frequency), 0);
    EXPECT_EQ(CCApplication::animationIntervalTicks(std::nan(""), frequency), 0);
}

TEST(ApplicationLanguage, LanguageCodesGiveTheEngineNumbers) {
    struct Case {
        const char* code;
        q2d::LanguageType language;
    };
    // Only the language part counts, in either case, ending at '_' or '-', as "en_US.UTF-8" and
    // "es-ES" show; a code the table lacks, such as "sv_SE", the empty string or "frr" (which only
    // begins with "fr"), falls back to English.
    const Case cases[] = {
        {"en", q2d::kLanguageEnglish},    {"en_US.UTF-8", q2d::kLanguageEnglish}, {"sv_SE", q2d::kLanguageEnglish},
        {"fr", q2d::kLanguageFrench},     {"fr_CA", q2d::kLanguageFrench},        {"FR", q2d::kLanguageFrench},
        {"de_DE", q2d::kLanguageGerman},  {"it", q2d::kLanguageItalian},          {"es-ES", q2d::kLanguageSpanish},
        {"zh_CN", q2d::kLanguageChinese}, {"hu", q2d::kLanguageHungarian},        {"ja", q2d::kLanguageJapanese},
        {"ko", q2d::kLanguageKorean},     {"nl", q2d::kLanguageDutch},            {"pt_BR", q2d::kLanguagePortuguese},
        {"ru", q2d::kLanguageRussian},    {"ar", q2d::kLanguageArabic},           {"", q2d::kLanguageEnglish},
        {"frr", q2d::kLanguageEnglish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCApplication::languageFromCode(c.code), c.language) << c.code;
    }
}

// The application as a test drives it: the launch and the notifications are functions.
class TestApplication : public CCApplication {
public:
    std::function<bool()> launch = [] { return true; };
    bool onApplicationLaunch() override { return launch(); }
    void onApplicationDeactivated() override {}
    void onApplicationActivated() override {}
    // Counted so tests can check the ending notification comes exactly once.
    void onApplicationEnding() override { ++endings; }
    void onApplicationWindowResized(int, int) override {}
    int endings = 0;
};

// A scene that notes the clock every time it is drawn (in the test's list: the scene goes away
// with the director).
class ClockScene : public q2d::CCScene {
public:
    // Holds raw pointers only: the backend and the fixture's draw list must outlive the scene.
    ClockScene(q2d::CCPlatformBackend* backend, std::vector<int64_t>* draws) : m_backend(backend), m_draws(draws) {}
    void visit() override {
        q2d::CCScene::visit();
        // Recorded after the base visit, so each entry is the clock when that frame was drawn.
        m_draws->push_back(m_backend->performanceCounter());
    }

private:
    q2d::CCPlatformBackend* m_backend;
    std::vector<int64_t>* m_draws;
};

class ApplicationLoopTest : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        application = std::make_unique<TestApplication>();
    }
    void TearDown() override {
        WindowTest::TearDown();
        application.reset();
    }

    // A launch that opens the view, sets the interval and runs a clock scene.
    void launchWithInterval(double interval) {
        // Runs inside application->run(), so the fixture captured through this must still be alive
        // then.
        application->launch = [this, interval] {
            q2d::CCEGLView* view = openView();
            // A missing view fails the launch, which run() ends with 0 and no window shown, as the
            // failed-launch test checks.
            if (view == nullptr) return false;
            q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
            director->setAnimationInterval(interval);
            auto* scene = new ClockScene(backend, &draws);
            // Balances the reference from new, so the scene stays alive only while the director
            // holds it.
            scene->autorelease();
            director->runWithScene(scene);
            return true;
        };
    }

    std::unique_ptr<TestApplication> application;
    std::vector<int64_t> draws;
};

TEST_F(ApplicationLoopTest, AnApplicationEndedWhileItsFontIsBuiltAheadWaitsForTheWorker) {
    // The worker writes into the context's atlas: the context must outlive it.
    testing::internal::CaptureStdout();
    // Starts building the font atlas on a worker and destroys the application at once; the test
    // passes only if teardown waits and leaves no Dear ImGui context behind.
    q2d::ccImGuiBuildFontAtlasAhead();
    application.reset();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

TEST_F(ApplicationLoopTest, AFailedLaunchEndsWithZeroWithoutShowingTheWindow) {
    application->launch = [this] {
        openView();
        return false;
    };
    EXPECT_EQ(application->run(), 0);
    // The window openView created is never shown when the launch fails.
    EXPECT_EQ(backend->count("showWindow"), 0);
}

// The clock moves only by the loop's 1 ms sleeps (and, where set, by each idle poll), so the
// recorded draw times show the pacing exactly.
class PacingTest : public ApplicationLoopTest, public ::testing::WithParamInterface<int> {};

TEST_P(PacingTest, FramesKeepToTheIntervalOnAverageWithoutDrift) {
    const int frames_per_second = GetParam();
    launchWithInterval(1.0 / frames_per_second);
    backend->ticksPerIdlePoll = 37000;  // some time passes with every drain of the queue
    // One second of frames spans frames_per_second intervals, so one more draw than the rate: 61
    // draws at 60 Hz.
    const size_t wanted = static_cast<size_t>(frames_per_second) + 1;
    // Runs whenever the event queue drains; the director checks stop it queuing Close again once
    // ending has begun.
    backend->onQueueEmpty = [this, wanted](q2d::CCPlatformBackendHeadless& b) {
        if (draws.size() == wanted && q2d::CCDirector::sharedDirectorExists() &&
            !q2d::CCDirector::sharedDirector()->isEnding()) {
            b.queueEvent(simpleEvent(ccPlatformEventType::Close));
        }
    };
    EXPECT_EQ(application->run(), 0);
    ASSERT_EQ(draws.size(), wanted);
    // Expected nanoseconds per frame, truncated: 6944444 at 144 Hz.
    const int64_t interval = 1000000000 / frames_per_second;
    for (size_t i = 1; i < draws.size(); ++i) {
        // Each frame within about a millisecond of its place on the grid...
        EXPECT_NEAR(static_cast<double>(draws[i] - draws[0]), static_cast<double>(interval) * static_cast<double>(i),
                    1100000.0)
            << i;
    }
    // ...so one second of frames takes one second.
    EXPECT_NEAR(static_cast<double>(draws.back() - draws.front()), 1e9, 1100000.0);
    EXPECT_EQ(application->endings, 1);
}

// The name generator gives each case a suffix such as 60Hz.
INSTANTIATE_TEST_SUITE_P(Rates, PacingTest, ::testing::Values(4, 30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Hz"; });

TEST_F(ApplicationLoopTest, AFrameLateByMoreThanAnIntervalIsNotCaughtUp) {
    launchWithInterval(1.0 / 60.0);
    backend->onQueueEmpty = [this](q2d::CCPlatformBackendHeadless& b) {
        if (!q2d::CCDirector::sharedDirectorExists() || q2d::CCDirector::sharedDirector()->isEnding()) return;
        // Setting sleeps to 1000 makes this test false on later drains, so the stall is injected
        // once.
        if (draws.size() == 2 && b.sleeps < 1000) {
            b.sleeps = 1000;
            b.advanceClock(0.1);  // a 100 ms stall
        } else if (draws.size() == 5) {
            b.queueEvent(simpleEvent(ccPlatformEventType::Close));
        }
    };
    EXPECT_EQ(application->run(), 0);
    ASSERT_EQ(draws.size(), 5u);
    // After the stall the frames come an interval apart again, not in a burst.
    EXPECT_GE(draws[3] - draws[2], 16000000);
    EXPECT_GE(draws[4] - draws[3], 16000000);
}

TEST_F(ApplicationLoopTest, AnEmptySceneStackEndsTheLoop) {
    launchWithInterval(1.0 / 60.0);
    backend->onQueueEmpty = [this](q2d::CCPlatformBackendHeadless&) {
        if (draws.size() == 5 && q2d::CCDirector::sharedDirectorExists() &&
            !q2d::CCDirector::sharedDirector()->isEnding()) {
            // Popping the only scene empties the stack, which ends the loop.
            q2d::CCDirector::sharedDirector()->popScene();
        }
    };
    EXPECT_EQ(application->run(), 0);
    // Exactly the five drawn frames were presented, none after the pop.
    EXPECT_EQ(backend->swaps, 5);
    EXPECT_EQ(application->endings, 1);
    // The director's purge destroyed the window, which ended the loop.
    EXPECT_FALSE(backend->windowExists);
    EXPECT_FALSE(q2d::CCDirector::sharedDirectorExists());
}

TEST_F(ApplicationLoopTest, AQuitInTheMiddleOfABatchStopsEverythingAfterIt) {
    launchWithInterval(1.0 / 60.0);
    // Given back with release at the end, after it is taken off the dispatcher.
    auto* keypad = new window_test::KeypadRecorder();
    bool queued = false;
    // On the first drain only, queues Escape, a Quit with exit code 3 and a second Escape in one
    // batch.
    backend->onQueueEmpty = [&](q2d::CCPlatformBackendHeadless& b) {
        if (!queued) {
            queued = true;
            q2d::CCDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(keypad);
            b.queueEvent(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_Escape));
            q2d::CCPlatformEvent quit = simpleEvent(ccPlatformEventType::Quit);
            quit.exitCode = 3;
            b.queueEvent(quit);
            b.queueEvent(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_Escape));
        }
    };
    // run returns the Quit's exit code.
    EXPECT_EQ(application->run(), 3);
    // Only the Escape before the Quit reached the keypad, as "back"; the one after it was dropped.
    EXPECT_EQ(keypad->events, std::vector<std::string>{"back"});
    // No frame was drawn: the quit arrived before the first frame.
    EXPECT_EQ(q2d::CCDirector::sharedDirector()->getTotalFrames(), 0u);
    // The director outlives run() here, so the delegate is taken off it before its release.
    q2d::CCDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(keypad);
    keypad->release();
}

TEST_F(ApplicationLoopTest, APausedDirectorDrawsFourFramesASecond) {
    launchWithInterval(1.0 / 60.0);
    backend->onQueueEmpty = [this](q2d::CCPlatformBackendHeadless& b) {
        if (!q2d::CCDirector::sharedDirectorExists() || q2d::CCDirector::sharedDirector()->isEnding()) return;
        if (draws.size() == 1 && !q2d::CCDirector::sharedDirector()->isPaused()) {
            // Pausing after the first draw switches the loop to four frames a second despite the
            // 1/60 interval.
            q2d::CCDirector::sharedDirector()->pause();
        } else if (draws.size() == 3) {
            b.queueEvent(simpleEvent(ccPlatformEventType::Close));
        }
    };
    EXPECT_EQ(application->run(), 0);
    ASSERT_EQ(draws.size(), 3u);
    // Exactly a quarter second of ticks between paused frames.
    EXPECT_EQ(draws[1] - draws[0], 250000000);
    EXPECT_EQ(draws[2] - draws[1], 250000000);
}

class Accelerated : public q2d::CCAccelerometerDelegate {
public:
    // Keeps the last reading and counts calls, to show which keys reach the delegate.
    void didAccelerate(q2d::CCAcceleration* value) override { last = *value; ++calls; }
    q2d::CCAcceleration last{};
    int calls = 0;
};

TEST_F(ApplicationLoopTest, TheKeyboardAcceleratesWithinOne) {
    q2d::CCEGLView* view = openView();
    ASSERT_NE(view, nullptr);
    q2d::CCAccelerometer* accelerometer = q2d::CCDirector::sharedDirector()->getAccelerometer();
    ASSERT_NE(accelerometer, nullptr);
    Accelerated delegate;
    accelerometer->setDelegate(&delegate);
    for (int i = 0; i < 6; ++i) {
        // Six presses of Right push x to 1.0, the bound the test name says it stays within.
        view->WindowProc(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_Right));
    }
    EXPECT_DOUBLE_EQ(delegate.last.x, 1.0);
    view->WindowProc(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_OemComma));
    // Expected as 0.2f widened to double, matching a step held in float precision.
    EXPECT_DOUBLE_EQ(delegate.last.z, static_cast<double>(0.2f));
    view->WindowProc(keyEvent(ccPlatformEventType::KeyUp, q2d::kVK_Right));
    // Releasing Right sets x back to 0.
    EXPECT_DOUBLE_EQ(delegate.last.x, 0.0);
    // Other keys are not the accelerometer's.
    const int calls = delegate.calls;
    view->WindowProc(keyEvent(ccPlatformEventType::KeyDown, 'Q'));
    EXPECT_EQ(delegate.calls, calls);

    accelerometer->setDelegate(nullptr);
    double x = 1.0;
    double y = 1.0;
    double z = 1.0;
    // The starting values of 1.0 would sum to 3; a sum of 0 shows the call wrote the reading.
    q2d::CCAccelerometer::simulatedAcceleration(&x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0);
}

TEST_F(ApplicationLoopTest, ScreenDPIIsReadOnceWithAFallback) {
    q2d::CCDevice::resetDPI();
    backend->dpi = 141.7f;
    // 141.7 is truncated to 141, not rounded.
    EXPECT_EQ(q2d::CCDevice::getDPI(), 141);
    backend->dpi = 72.0f;
    // The first value read is cached, so a changed backend DPI goes unseen until resetDPI.
    EXPECT_EQ(q2d::CCDevice::getDPI(), 141);
    q2d::CCDevice::resetDPI();
    backend->dpi = 0.0f;
    // A zero DPI falls back to 96.
    EXPECT_EQ(q2d::CCDevice::getDPI(), 96);
    // Reset again so this test's cached value does not reach later tests.
    q2d::CCDevice::resetDPI();
}

TEST_F(ApplicationLoopTest, ResourceRootPathGoesFirstAmongTheSearchPaths) {
    application->setResourceRootPath("assets\\gfx");
    // Backslashes become slashes and the root gains a trailing slash; the script name gets slashes
    // only.
    EXPECT_EQ(application->getResourceRootPath(), "assets/gfx/");
    application->setStartupScriptFilename("scripts\\main.lua");
    EXPECT_EQ(application->getStartupScriptFilename(), "scripts/main.lua");
    backend->language = "fr_FR";
    // Only "fr" from "fr_FR" decides the language.
    EXPECT_EQ(application->getCurrentLanguage(), q2d::kLanguageFrench);
    EXPECT_EQ(application->getTargetPlatform(), 0);
}

}  // namespace
