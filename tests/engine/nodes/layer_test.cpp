/*
 * Tests layer nodes against a fake 480x320 view. Touch and keypad registration follow a layer's
 * running state, and layers and scenes take the window size with their anchor ignored for
 * position. Colour and gradient layers fill their corner vertex and colour arrays, and a multiplex
 * shows one of its layers at a time. The fixture keeps the director's touch dispatcher, and
 * registration() reads back how a delegate is currently registered with it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/input/CCKeypadDispatcher.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/input/CCTouchHandler.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/CCScene.h"
#include "tests/engine/nodes/engine_fixture.h"

using namespace q2d;
using q2d_test::EngineTest;

namespace {

class LayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 480x320 is the window size that the layout test below expects as every layer's and
        // scene's content size.
        q2d_test::installFakeView(480, 320);
        CCDirector::sharedDirector()->setOpenGLView(q2d_test::fakeView());
        touches = CCDirector::sharedDirector()->getTouchDispatcher();
    }
    // (kind, priority) of the delegate's registration; kind is "" when it has none.
    std::pair<std::string, int> registration(CCTouchDelegate* delegate) {
        // findHandler gives null for a delegate with no registration, so an unregistered layer
        // compares equal to the ("", 0) expectations.
        CCTouchHandler* handler = touches->findHandler(delegate);
        if (handler == nullptr) {
            return {"", 0};
        }
        // The handler's dynamic type tells a one-by-one (targeted) registration from an
        // all-at-once (standard) one.
        const bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler) != nullptr;
        return {targeted ? "targeted" : "standard", handler->getPriority()};
    }

    CCTouchDispatcher* touches = nullptr;
};

TEST_F(LayerTest, TouchRegistrationFollowsTheRunningState) {
    CCLayer* layer = CCLayer::create();
    using Reg = std::pair<std::string, int>;
    struct Step {
        const char* change;
        std::function<void()> apply;
        Reg expected;
    };
    // The steps build on each other in order. The -20 priority set in all-at-once mode leaves the
    // standard registration at 0, but the layer keeps it and uses it once it switches to
    // one-by-one.
    const Step steps[] = {
        {"enabled before entering: waits", [&] { layer->setTouchEnabled(true); }, {"", 0}},
        {"enters: all at once, priority 0", [&] { layer->onEnter(); }, {"standard", 0}},
        {"priority change: still priority 0", [&] { layer->setTouchPriority(-20); }, {"standard", 0}},
        {"one by one: targeted with its priority", [&] { layer->setTouchMode(kCCTouchesOneByOne); },
         {"targeted", -20}},
        {"priority change re-registers", [&] { layer->setTouchPriority(5); }, {"targeted", 5}},
        {"exits: removed", [&] { layer->onExit(); }, {"", 0}},
        {"enters again", [&] { layer->onEnter(); }, {"targeted", 5}},
        {"disabled while running", [&] { layer->setTouchEnabled(false); }, {"", 0}},
    };
    for (const Step& step : steps) {
        // Failures are labelled with the step's description, because all steps share one EXPECT
        // line.
        SCOPED_TRACE(step.change);
        step.apply();
        EXPECT_EQ(registration(layer), step.expected);
    }
    // After the final step no handler exists, and a static_cast of null stays null.
    auto* handler = static_cast<CCTargetedTouchHandler*>(touches->findHandler(layer));
    EXPECT_EQ(handler, nullptr);
}

TEST_F(LayerTest, KeypadRegistrationFollowsTheRunningState) {
    CCKeypadDispatcher* keypad = CCDirector::sharedDirector()->getKeypadDispatcher();
    CCLayer* layer = CCLayer::create();
    layer->setKeypadEnabled(true);
    // Enabling alone registers nothing; the delegate appears only once the layer enters.
    EXPECT_EQ(keypad->delegateCount(), 0u);
    layer->onEnter();
    EXPECT_EQ(keypad->delegateCount(), 1u);
    layer->onExit();
    EXPECT_EQ(keypad->delegateCount(), 0u);
}

TEST_F(LayerTest, LayersAndScenesFillTheWindowAnchoredAtTheirCentre) {
    CCScene* scene = CCScene::create();
    CCLayer* layer = CCLayer::create();
    // Scenes and layers are held to the same expectations.
    for (CCNode* node : {static_cast<CCNode*>(scene), static_cast<CCNode*>(layer)}) {
        EXPECT_FLOAT_EQ(node->getContentSize().width, 480.0f);
        EXPECT_FLOAT_EQ(node->getContentSize().height, 320.0f);
        EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0.5f);
        EXPECT_TRUE(node->isIgnoreAnchorPointForPosition());
        node->setPosition(10, 20);
        // Because the anchor is ignored for position, the node's (0, 0) corner lands on the
        // position itself. A 0.5 anchor applied to position would give (10 - 240, 20 - 160) =
        // (-230, -140).
        const CCPoint corner = CCPointApplyAffineTransform(CCPointZero, node->nodeToParentTransform());
        EXPECT_FLOAT_EQ(corner.x, 10.0f);
        EXPECT_FLOAT_EQ(corner.y, 20.0f);
    }
}

// Colours are bytes divided by 255, so they are compared within a tolerance rather than exactly.
void expectColor(const ccColor4F& actual, float r, float g, float b, float a) {
    EXPECT_NEAR(actual.r, r, 1e-5f);
    EXPECT_NEAR(actual.g, g, 1e-5f);
    EXPECT_NEAR(actual.b, b, 1e-5f);
    EXPECT_NEAR(actual.a, a, 1e-5f);
}

TEST_F(LayerTest, ColourLayerVerticesAndColours) {
    // Bytes 255, 0, 51 and 128 become the floats 1, 0, 0.2 and 128/255 in each corner colour.
    CCLayerColor* layer = CCLayerColor::create(ccc4(255, 0, 51, 128), 100, 50);
    const ccVertex2F* v = layer->getSquareVertices();
    // Corners run lower left, lower right, upper left, upper right.
    const float expected[4][2] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    }
    for (int i = 0; i < 4; ++i) {
        expectColor(layer->getSquareColors()[i], 1.0f, 0.0f, 0.2f, 128 / 255.0f);
    }
    EXPECT_EQ(layer->getBlendFunc().src, CC_GL_SRC_ALPHA);
    EXPECT_EQ(layer->getBlendFunc().dst, CC_GL_ONE_MINUS_SRC_ALPHA);

    // v is read again after the width change, so the pointer obtained earlier must still point
    // into the layer's live vertex array.
    layer->changeWidth(30);
    EXPECT_FLOAT_EQ(v[3].x, 30.0f);
    EXPECT_FLOAT_EQ(v[3].y, 50.0f);
    // Opacity feeds the corner alphas: 255 gives 1.0.
    layer->setOpacity(255);
    expectColor(layer->getSquareColors()[2], 1.0f, 0.0f, 0.2f, 1.0f);

    // Drawn through the GL seam, one draw call.
    int draws = 0;
    // The graphics seam is replaced so the draw is counted without GL; only draws of this layer
    // add 1.
    ccEngineSeams().graphics.drawLayerColor = [&](CCLayerColor* drawn) { draws += drawn == layer; };
    // The global draw counter is reset so that exactly this visit's draw is counted.
    g_uNumberOfDraws = 0;
    layer->visit();
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(g_uNumberOfDraws, 1u);
}

TEST_F(LayerTest, GradientCornerColours) {
    struct Case {
        const char* name;
        CCPoint vector;
        bool compressed;
        // lower left, lower right, upper left, upper right: red and blue parts
        float red[4];
        float blue[4];
    };
    // Red is the start colour. For (0, -1) the upper corners are red, and for (1, 0) the left ones
    // are. With (1, 1) compressed, the lower-left corner is pure red, the upper-right corner is
    // pure blue, and the other two are halfway. A zero vector leaves every corner at the start
    // colour.
    const Case cases[] = {
        {"down: start on top", {0, -1}, true, {0, 0, 1, 1}, {1, 1, 0, 0}},
        {"right: start on the left", {1, 0}, true, {1, 0, 1, 0}, {0, 1, 0, 1}},
        {"diagonal reaches the corners", {1, 1}, true, {1, 0.5f, 0.5f, 0}, {0, 0.5f, 0.5f, 1}},
        {"zero vector: plain colour", {0, 0}, true, {1, 1, 1, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCLayerGradient* layer = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), c.vector);
        layer->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i) {
            expectColor(layer->getSquareColors()[i], c.red[i], 0.0f, c.blue[i], 1.0f);
        }
    }

    // Opacities fade along the vector, scaled by the layer's own opacity.
    CCLayerGradient* fading = CCLayerGradient::create(ccc4(255, 255, 255, 255), ccc4(255, 255, 255, 0));
    // The upper-left corner has alpha 51/255 = 0.2, the start alpha of 1 scaled by the layer
    // opacity. The lower-left corner takes the end alpha 0, so the default vector starts at the
    // top.
    fading->setOpacity(51);
    EXPECT_NEAR(fading->getSquareColors()[2].a, 0.2f, 1e-5f);
    EXPECT_NEAR(fading->getSquareColors()[0].a, 0.0f, 1e-5f);
    // Changing the end colour changes the lower corners and leaves the start colour as it was.
    fading->setEndColor(ccc3(0, 0, 0));
    EXPECT_NEAR(fading->getSquareColors()[0].r, 0.0f, 1e-5f);
    EXPECT_EQ(fading->getStartColor().r, 255);
}

TEST_F(LayerTest, MultiplexShowsOneLayerAndNeverKeepsANullLayer) {
    CCLayer* first = CCLayer::create();
    CCLayer* second = CCLayer::create();
    CCLayer* third = CCLayer::create();
    // The argument list is null-terminated, and the first layer becomes the shown child.
    CCLayerMultiplex* multiplex = CCLayerMultiplex::create(first, second, nullptr);
    ASSERT_NE(multiplex, nullptr);
    multiplex->addLayer(third);
    ::testing::internal::CaptureStdout();
    // A null layer is reported on stdout and not added, so the count stays at 3.
    multiplex->addLayer(nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("the layer is null"), std::string::npos);
    EXPECT_EQ(multiplex->getLayerCount(), 3u);
    EXPECT_EQ(first->getParent(), multiplex);

    // Switching removes the shown layer as a child and adds the chosen one.
    multiplex->switchTo(2);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(third->getParent(), multiplex);
    EXPECT_EQ(multiplex->getChildrenCount(), 1u);

    // This extra reference on first is balanced by the release at the end of the test.
    first->retain();
    // The references beyond the two that the multiplex holds on the shown layer.
    const unsigned int heldByOthers = third->retainCount() - 2;  // the multiplex's list and its children
    // This drops both of the multiplex's references to the shown layer, empties its slot and shows
    // layer 0.
    multiplex->switchToAndReleaseMe(0);
    EXPECT_EQ(third->retainCount(), heldByOthers);
    EXPECT_EQ(multiplex->getLayerAt(2), nullptr);
    EXPECT_EQ(first->getParent(), multiplex);

    ::testing::internal::CaptureStdout();
    // A given-up slot and an index past the end are only reported, and layer 0 stays shown.
    multiplex->switchTo(2);  // given up
    multiplex->switchTo(7);  // no such layer
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("layer 2 was given up"), std::string::npos);
    EXPECT_NE(output.find("no layer 7"), std::string::npos);
    EXPECT_EQ(multiplex->getEnabledLayer(), 0u);
    EXPECT_EQ(first->getParent(), multiplex);
    first->release();

    // A multiplex cannot be made from a null layer.
    EXPECT_EQ(CCLayerMultiplex::createWithLayer(nullptr), nullptr);
    // The array is null-terminated; only its first layer becomes a child.
    CCArray* layers = CCArray::create(CCLayer::create(), CCLayer::create(), nullptr);
    CCLayerMultiplex* fromArray = CCLayerMultiplex::createWithArray(layers);
    EXPECT_EQ(fromArray->getLayerCount(), 2u);
    EXPECT_EQ(fromArray->getChildrenCount(), 1u);
}

}  // namespace
