// Easing curves, their reverses and their copies.
#include <cfloat>
#include <cmath>
#include <functional>
#include <typeinfo>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionProperties.h"
#include "tests/engine/actions/actions_fixture.h"

using namespace q2d;

namespace {

// Keeps the last progress it was given.
class Recorder : public CCActionInterval {
public:
    // A 1 s interval action whose update only stores t, so the easing its wrapper applies can be
    // read directly.
    static Recorder* create() {
        auto* recorder = new Recorder();
        recorder->initWithDuration(1.0f);
        recorder->autorelease();
        return recorder;
    }
    void update(float t) override { last = t; }
    // NaN until the first update, so a missing call fails any comparison.
    float last = NAN;
};

using Factory = std::function<CCActionEase*(CCActionInterval*)>;

// f(t) of the easing class that the factory makes.
float curve(const Factory& make, float t) {
    // No node or manager is involved: the ease is started with a null target and updated once with
    // t, and the value its inner recorder received is returned.
    Recorder* recorder = Recorder::create();
    CCActionEase* ease = make(recorder);
    ease->startWithTarget(nullptr);
    ease->update(t);
    return recorder->last;
}

struct CurveCase {
    const char* name;
    Factory make;
    float t;
    float expected;
    // 0: equal within 4 ulps.
    float tolerance;
};

// Adds nothing to ActionTest; curve does not use the manager, but the reverse test runs moves on
// entered nodes.
class EaseTest : public q2d_test::ActionTest {};

TEST_F(EaseTest, CurvesAtChosenTimes) {
    // Turns a creation lambda into a Factory by forwarding its argument; the rate factories below
    // are lambdas assigned directly.
    auto plain = [](auto create) { return Factory([create](CCActionInterval* a) { return create(a); }); };
    const Factory ease = plain([](CCActionInterval* a) { return CCActionEase::create(a); });
    const Factory rate2 = [](CCActionInterval* a) { return CCEaseRateAction::create(a, 2); };
    const Factory in2 = [](CCActionInterval* a) { return CCEaseIn::create(a, 2); };
    const Factory in3 = [](CCActionInterval* a) { return CCEaseIn::create(a, 3); };
    const Factory out2 = [](CCActionInterval* a) { return CCEaseOut::create(a, 2); };
    const Factory inOut2 = [](CCActionInterval* a) { return CCEaseInOut::create(a, 2); };
    // In the table, exponential in gives 0.03025 at 0.5, which is 2^-5 = 0.03125 less 0.001, and
    // 0.999 at 1, so it does not reach 1. Exponential in-out sits 0.00048828125 (1/2048) away from
    // both ends.
    const Factory expIn = plain([](CCActionInterval* a) { return CCEaseExponentialIn::create(a); });
    const Factory expOut = plain([](CCActionInterval* a) { return CCEaseExponentialOut::create(a); });
    const Factory expInOut = plain([](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); });
    // Sine in at 0.5 expects 0.29289322 and sine out 0.70710678, which add up to 1. Sine in-out at
    // 0.25 expects half of sine in at 0.5.
    const Factory sineIn = plain([](CCActionInterval* a) { return CCEaseSineIn::create(a); });
    const Factory sineOut = plain([](CCActionInterval* a) { return CCEaseSineOut::create(a); });
    const Factory sineInOut = plain([](CCActionInterval* a) { return CCEaseSineInOut::create(a); });
    const Factory elastic = [](CCActionInterval* a) { return CCEaseElastic::create(a); };
    const Factory elasticIn = [](CCActionInterval* a) { return CCEaseElasticIn::create(a); };
    // Elastic out gets 0.3 explicitly. Elastic in without an argument also reports 0.3, as the
    // zero-period test checks.
    const Factory elasticOut = [](CCActionInterval* a) { return CCEaseElasticOut::create(a, 0.3f); };
    // Elastic in-out at 0.25 expects -0.0078125, half of elastic in's -0.015625 at 0.5.
    const Factory elasticInOut = [](CCActionInterval* a) { return CCEaseElasticInOut::create(a); };
    // Bounce in mirrors bounce out: 1 - 0.765625 = 0.234375 at 0.5. The in-out rows are half of
    // that (0.1171875) and 0.5 plus half of 0.765625 (0.8828125).
    const Factory bounce = plain([](CCActionInterval* a) { return CCEaseBounce::create(a); });
    const Factory bounceIn = plain([](CCActionInterval* a) { return CCEaseBounceIn::create(a); });
    const Factory bounceOut = plain([](CCActionInterval* a) { return CCEaseBounceOut::create(a); });
    const Factory bounceInOut = plain([](CCActionInterval* a) { return CCEaseBounceInOut::create(a); });
    // The back rows near 0.42 and 0.58 check the dip below 0 and the rise above 1 only to within
    // 0.002.
    const Factory backIn = plain([](CCActionInterval* a) { return CCEaseBackIn::create(a); });
    const Factory backOut = plain([](CCActionInterval* a) { return CCEaseBackOut::create(a); });
    const Factory backInOut = plain([](CCActionInterval* a) { return CCEaseBackInOut::create(a); });

    // In these rows rates act as powers. In with rate 2 at 0.5 gives 0.5^2 = 0.25, and with rate 3
    // gives 0.125. Out with rate 2 at 0.25 gives 0.25^(1/2) = 0.5. In-out at 0.25 gives 0.5 * (2 *
    // 0.25)^2 = 0.125.
    const std::vector<CurveCase> cases = {
        {"plain", ease, 0.3f, 0.3f, 0},
        {"rate action", rate2, 0.3f, 0.3f, 0},
        {"in, rate 2", in2, 0.5f, 0.25f, 0},
        {"in, rate 3", in3, 0.5f, 0.125f, 0},
        {"out, rate 2", out2, 0.25f, 0.5f, 0},
        {"in-out, rate 2, 0.25", inOut2, 0.25f, 0.125f, 0},
        {"in-out, rate 2, 0.5", inOut2, 0.5f, 0.5f, 0},
        {"in-out, rate 2, 0.75", inOut2, 0.75f, 0.875f, 0},
        {"exponential in, 0", expIn, 0.0f, 0.0f, 0},
        {"exponential in, 0.5", expIn, 0.5f, 0.03025f, 0},
        {"exponential in, 1", expIn, 1.0f, 0.999f, 0},
        {"exponential out, 0", expOut, 0.0f, 0.0f, 0},
        {"exponential out, 0.5", expOut, 0.5f, 0.96875f, 0},
        {"exponential out, 1", expOut, 1.0f, 1.0f, 0},
        {"exponential in-out, 0", expInOut, 0.0f, 0.00048828125f, 0},
        {"exponential in-out, 0.5", expInOut, 0.5f, 0.5f, 0},
        {"exponential in-out, 1", expInOut, 1.0f, 0.99951171875f, 0},
        {"sine in, 0", sineIn, 0.0f, 0.0f, 0},
        {"sine in, 0.5", sineIn, 0.5f, 0.29289322f, 0},
        {"sine in, 1", sineIn, 1.0f, 1.0f, 1e-6f},
        {"sine out, 0.5", sineOut, 0.5f, 0.70710678f, 0},
        {"sine out, 1", sineOut, 1.0f, 1.0f, 0},
        {"sine in-out, 0.25", sineInOut, 0.25f, 0.14644661f, 0},
        {"sine in-out, 0.5", sineInOut, 0.5f, 0.5f, 1e-7f},
        {"elastic (linear)", elastic, 0.4f, 0.4f, 0},
        {"elastic in, 0", elasticIn, 0.0f, 0.0f, 0},
        {"elastic in, 0.5", elasticIn, 0.5f, -0.015625f, 1e-6f},
        {"elastic in, 1", elasticIn, 1.0f, 1.0f, 0},
        {"elastic out, 0", elasticOut, 0.0f, 0.0f, 0},
        {"elastic out, 0.5", elasticOut, 0.5f, 1.015625f, 1e-6f},
        {"elastic out, 1", elasticOut, 1.0f, 1.0f, 0},
        {"elastic in-out, 0", elasticInOut, 0.0f, 0.0f, 0},
        {"elastic in-out, 0.25", elasticInOut, 0.25f, -0.0078125f, 1e-6f},
        {"elastic in-out, 0.5", elasticInOut, 0.5f, 0.5f, 1e-6f},
        {"elastic in-out, 1", elasticInOut, 1.0f, 1.0f, 0},
        {"bounce (linear)", bounce, 0.4f, 0.4f, 0},
        {"bounce out, 0", bounceOut, 0.0f, 0.0f, 0},
        {"bounce out, 0.2", bounceOut, 0.2f, 0.3025f, 0},
        {"bounce out, 0.5", bounceOut, 0.5f, 0.765625f, 0},
        {"bounce out, 0.85", bounceOut, 0.85f, 0.94515628f, 1e-6f},
        {"bounce out, 1", bounceOut, 1.0f, 1.0f, 0},
        {"bounce in, 0", bounceIn, 0.0f, 0.0f, 1e-6f},
        {"bounce in, 0.5", bounceIn, 0.5f, 0.234375f, 0},
        {"bounce in-out, 0.25", bounceInOut, 0.25f, 0.1171875f, 0},
        {"bounce in-out, 0.75", bounceInOut, 0.75f, 0.8828125f, 0},
        {"back in, 0", backIn, 0.0f, 0.0f, 0},
        {"back in dips near 0.42", backIn, 0.42f, -0.1f, 0.002f},
        {"back in, 1", backIn, 1.0f, 1.0f, 0},
        {"back out overshoots near 0.58", backOut, 0.58f, 1.1f, 0.002f},
        {"back out, 1", backOut, 1.0f, 1.0f, 0},
        {"back in-out, 0", backInOut, 0.0f, 0.0f, 0},
        {"back in-out, 0.5", backInOut, 0.5f, 0.5f, 0},
        {"back in-out, 1", backInOut, 1.0f, 1.0f, 0},
    };
    // A zero tolerance selects EXPECT_FLOAT_EQ. Rows whose float result is only near the value,
    // such as sine in at 1, give an explicit tolerance.
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float value = curve(c.make, c.t);
        if (c.tolerance == 0) {
            EXPECT_FLOAT_EQ(value, c.expected);
        } else {
            EXPECT_NEAR(value, c.expected, c.tolerance);
        }
    }

    // The exact ends the curves promise.
    EXPECT_EQ(curve(backOut, 1.0f), 1.0f);
    EXPECT_EQ(curve(elasticIn, 0.0f), 0.0f);
    EXPECT_EQ(curve(elasticOut, 1.0f), 1.0f);
    EXPECT_EQ(curve(elasticInOut, 1.0f), 1.0f);
    EXPECT_EQ(curve(expOut, 1.0f), 1.0f);
}

// Each ease wraps a 1 s move of 10 along x. Its reverse must be the mirrored class (in becomes
// out; in-out and symmetric ones stay) and must hold a new move, not the original. Where the class
// has a parameter it is carried over: rates become reciprocals (2 to 0.5, 3 to 1/3, 4 to 0.25)
// except in-out, which keeps 3, and elastic periods are kept.
TEST_F(EaseTest, ReversesSwapInAndOutAndKeepTheirParameters) {
    struct ReverseCase {
        const char* name;
        std::function<CCActionInterval*(CCActionInterval*)> make;
        const std::type_info& reversed;
        float parameter;  // rate or period of the reverse; NAN when none
    };
    // Both casts assume the class. The loop uses periodOf only when dynamic_cast shows the reverse
    // is elastic.
    auto rateOf = [](CCActionInterval* a) { return static_cast<CCEaseRateAction*>(a)->getRate(); };
    auto periodOf = [](CCActionInterval* a) { return static_cast<CCEaseElastic*>(a)->getPeriod(); };
    const std::vector<ReverseCase> cases = {
        {"ease", [](CCActionInterval* a) { return CCActionEase::create(a); }, typeid(CCActionEase), NAN},
        {"rate", [](CCActionInterval* a) { return CCEaseRateAction::create(a, 2); }, typeid(CCEaseRateAction), 0.5f},
        {"in", [](CCActionInterval* a) { return CCEaseIn::create(a, 3); }, typeid(CCEaseIn), 1.0f / 3.0f},
        {"out", [](CCActionInterval* a) { return CCEaseOut::create(a, 4); }, typeid(CCEaseOut), 0.25f},
        {"in-out", [](CCActionInterval* a) { return CCEaseInOut::create(a, 3); }, typeid(CCEaseInOut), 3.0f},
        {"exp in", [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
         typeid(CCEaseExponentialOut), NAN},
        {"exp out", [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
         typeid(CCEaseExponentialIn), NAN},
        {"exp in-out", [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
         typeid(CCEaseExponentialInOut), NAN},
        {"sine in", [](CCActionInterval* a) { return CCEaseSineIn::create(a); }, typeid(CCEaseSineOut), NAN},
        {"sine out", [](CCActionInterval* a) { return CCEaseSineOut::create(a); }, typeid(CCEaseSineIn), NAN},
        {"sine in-out", [](CCActionInterval* a) { return CCEaseSineInOut::create(a); }, typeid(CCEaseSineInOut), NAN},
        {"elastic in", [](CCActionInterval* a) { return CCEaseElasticIn::create(a, 0.2f); }, typeid(CCEaseElasticOut),
         0.2f},
        {"elastic out", [](CCActionInterval* a) { return CCEaseElasticOut::create(a, 0.4f); }, typeid(CCEaseElasticIn),
         0.4f},
        {"elastic in-out", [](CCActionInterval* a) { return CCEaseElasticInOut::create(a); },
         typeid(CCEaseElasticInOut), 0.3f},
        {"bounce", [](CCActionInterval* a) { return CCEaseBounce::create(a); }, typeid(CCEaseBounce), NAN},
        {"bounce in", [](CCActionInterval* a) { return CCEaseBounceIn::create(a); }, typeid(CCEaseBounceOut), NAN},
        {"bounce out", [](CCActionInterval* a) { return CCEaseBounceOut::create(a); }, typeid(CCEaseBounceIn), NAN},
        {"bounce in-out", [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); }, typeid(CCEaseBounceInOut),
         NAN},
        {"back in", [](CCActionInterval* a) { return CCEaseBackIn::create(a); }, typeid(CCEaseBackOut), NAN},
        {"back out", [](CCActionInterval* a) { return CCEaseBackOut::create(a); }, typeid(CCEaseBackIn), NAN},
        {"back in-out", [](CCActionInterval* a) { return CCEaseBackInOut::create(a); }, typeid(CCEaseBackInOut), NAN},
    };
    for (const ReverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCMoveBy* move = CCMoveBy::create(1, CCPoint(10, 0));
        CCActionInterval* reversed = c.make(move)->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(typeid(*reversed), c.reversed);
        // getInnerAction is reached through a static_cast, so every reverse in the table must be
        // an ease.
        auto* inner = dynamic_cast<CCMoveBy*>(static_cast<CCActionEase*>(reversed)->getInnerAction());
        ASSERT_NE(inner, nullptr);
        EXPECT_NE(inner, move);
        if (!std::isnan(c.parameter)) {
            const bool elastic = dynamic_cast<CCEaseElastic*>(reversed) != nullptr;
            EXPECT_FLOAT_EQ(elastic ? periodOf(reversed) : rateOf(reversed), c.parameter);
        }
        // The reversed inner action moves back.
        CCNode* node = runningNode();
        node->runAction(reversed);
        // The steps total 1.1 s, past the 1 s move, so each reverse has reached its end. The
        // exponential case stops 10 * 0.001 = 0.01 short of -10, inside the 0.011 tolerance.
        frames({0.0f, 0.5f, 0.5f, 0.1f});
        EXPECT_NEAR(node->getPositionX(), -10.0f, 0.011f);  // exponential in ends at 0.999
    }
    // Plain CCEaseElastic has no reverse, and an ease over an action without a reverse has none
    // either.
    EXPECT_EQ(CCEaseElastic::create(CCMoveBy::create(1, CCPoint(1, 1)))->reverse(), nullptr);
    EXPECT_EQ(CCEaseSineIn::create(CCActionInterval::create(1))->reverse(), nullptr);
}

// A zero period survives update(0) and is replaced by 0.45 on update(0.5); getPeriod shows the
// stored value after each step.
TEST_F(EaseTest, ElasticInOutReplacesAZeroPeriodOnItsFirstUpdateInside) {
    CCEaseElasticInOut* ease = CCEaseElasticInOut::create(Recorder::create(), 0.0f);
    ease->startWithTarget(nullptr);
    ease->update(0.0f);
    EXPECT_EQ(ease->getPeriod(), 0.0f);
    ease->update(0.5f);
    EXPECT_FLOAT_EQ(ease->getPeriod(), 0.45f);
    EXPECT_FLOAT_EQ(CCEaseElasticIn::create(Recorder::create())->getPeriod(), 0.3f);
}

// Copies keep their class and parameter and hold a copy of the inner action. Only CCActionEase's
// copy keeps the tag; the eased subclasses report kCCActionTagInvalid. Copies belong to the
// caller, so each is released.
TEST_F(EaseTest, CopiesKeepClassAndParametersButOnlyThePlainEaseKeepsTheTag) {
    CCEaseIn* in = CCEaseIn::create(Recorder::create(), 3);
    in->setTag(5);
    auto* inCopy = static_cast<CCActionInterval*>(in->copy());
    ASSERT_EQ(typeid(*inCopy), typeid(CCEaseIn));
    EXPECT_FLOAT_EQ(static_cast<CCEaseIn*>(inCopy)->getRate(), 3);
    EXPECT_EQ(inCopy->getTag(), kCCActionTagInvalid);
    EXPECT_NE(static_cast<CCEaseIn*>(inCopy)->getInnerAction(), in->getInnerAction());
    EXPECT_EQ(inCopy->retainCount(), 1u);
    inCopy->release();

    CCEaseBackOut* back = CCEaseBackOut::create(Recorder::create());
    back->setTag(5);
    auto* backCopy = static_cast<CCAction*>(back->copy());
    EXPECT_EQ(typeid(*backCopy), typeid(CCEaseBackOut));
    EXPECT_EQ(backCopy->getTag(), kCCActionTagInvalid);
    backCopy->release();

    CCActionEase* plain = CCActionEase::create(Recorder::create());
    plain->setTag(5);
    auto* plainCopy = static_cast<CCAction*>(plain->copy());
    EXPECT_EQ(plainCopy->getTag(), 5);
    plainCopy->release();

    auto* elasticCopy = static_cast<CCEaseElasticOut*>(CCEaseElasticOut::create(Recorder::create(), 0.7f)->copy());
    EXPECT_FLOAT_EQ(elasticCopy->getPeriod(), 0.7f);
    elasticCopy->release();
}

// The ease reports FLT_EPSILON, the same as the repeat-forever it wraps. The 0 s first step leaves
// it running, and a 0.001 s step, far above FLT_EPSILON, ends it.
TEST_F(EaseTest, AnEaseAroundRepeatForeverLastsFltEpsilon) {
    CCNode* node = runningNode();
    CCEaseSineOut* ease = CCEaseSineOut::create(CCRepeatForever::create(CCDelayTime::create(1)));
    EXPECT_FLOAT_EQ(ease->getDuration(), FLT_EPSILON);
    node->runAction(ease);
    ::testing::internal::CaptureStdout();
    manager->update(0.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    manager->update(0.001f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The repeat-forever's own update is the base one, which logs.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Action update]. override me\n[Action update]. override me\n");
}

// The captured text must contain the refusal message at least once.
TEST_F(EaseTest, AnEaseWithoutAnInnerActionIsRefused) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CCEaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(CCEaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(CCEaseElasticIn::create(nullptr), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("the inner action is null"), std::string::npos);
}

}  // namespace
