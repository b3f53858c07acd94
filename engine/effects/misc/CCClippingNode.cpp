/*
 * Clips a node's children to the shape drawn by a separate stencil node, using one stencil-buffer
 * bit per level of nesting. All clipping nodes share file-level state: the stencil depth, queried
 * once at the first init, and the index of the innermost active layer. In visit, the node saves
 * the stencil state, writes its bit over the whole window and then through the stencil's shape,
 * draws the children where all enclosing bits match, then restores the state and pops its layer.
 */
#include "engine/effects/misc/CCClippingNode.h"

#include <GL/glew.h>

#include <cstdio>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/draw/CCDrawingPrimitives.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/ccGLApi.h"

namespace q2d {

namespace {

// -1 until the first init queries GL_STENCIL_BITS of the framebuffer bound at that moment.
int s_stencilBits = -1;
bool s_stencilQueryPending = true;
// Index of the innermost clipping node being visited; -1 means none. Layer n owns stencil bit n.
int s_layer = -1;
bool s_nestingMessagePending = true;

}  // namespace

void CCClippingNode::resetSharedState() {
    s_stencilBits = -1;
    s_stencilQueryPending = true;
    s_layer = -1;
    s_nestingMessagePending = true;
}

CCClippingNode::~CCClippingNode() {
    if (m_pStencil != nullptr) m_pStencil->release();
}

CCClippingNode* CCClippingNode::create() { return create(nullptr); }

CCClippingNode* CCClippingNode::create(CCNode* stencil) {
    auto* node = new CCClippingNode();
    if (node->init(stencil)) {
        node->autorelease();
        return node;
    }
    // init as written always succeeds, so this branch is not taken.
    delete node;
    return nullptr;
}

bool CCClippingNode::init() { return init(nullptr); }

bool CCClippingNode::init(CCNode* stencil) {
    setStencil(stencil);
    // 1.0 turns the alpha test off in visit; lower values discard stencil pixels with alpha not
    // above the threshold.
    m_fAlphaThreshold = 1.0f;
    m_bInverted = false;
    if (s_stencilQueryPending) {
        int bits = 0;
        ccGL().GetIntegerv(GL_STENCIL_BITS, &bits);
        s_stencilBits = bits;
        s_stencilQueryPending = false;
        if (s_stencilBits < 1) CCLog("Stencil buffer is not enabled.");
    }
    return true;
}

void CCClippingNode::setStencil(CCNode* stencil) {
    // Retain before release so setting the same stencil again does not free it.
    if (stencil != nullptr) stencil->retain();
    if (m_pStencil != nullptr) m_pStencil->release();
    m_pStencil = stencil;
}

// The stencil is visited explicitly from visit rather than as a child, so its lifecycle calls are
// forwarded by hand, after the base on entry and before it on exit.
void CCClippingNode::onEnter() {
    CCNode::onEnter();
    if (m_pStencil != nullptr) m_pStencil->onEnter();
}

void CCClippingNode::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
    if (m_pStencil != nullptr) m_pStencil->onEnterTransitionDidFinish();
}

void CCClippingNode::onExit() {
    if (m_pStencil != nullptr) m_pStencil->onExit();
    CCNode::onExit();
}

void CCClippingNode::onExitTransitionDidStart() {
    if (m_pStencil != nullptr) m_pStencil->onExitTransitionDidStart();
    CCNode::onExitTransitionDidStart();
}

void CCClippingNode::visit() {
    // Without a stencil buffer nothing can be clipped: the content draws as it is.
    if (s_stencilBits < 1) {
        CCNode::visit();
        return;
    }
    // An absent or hidden stencil masks nothing: inverted, everything shows; otherwise nothing is
    // drawn.
    if (m_pStencil == nullptr || !m_pStencil->isVisible()) {
        if (m_bInverted) CCNode::visit();
        return;
    }
    // Example: with 8 stencil bits, layers 0 to 7 are usable; once layer 7 is active, a further
    // nested node has no free bit.
    if (s_layer + 1 == s_stencilBits) {
        if (s_nestingMessagePending) {
            char message[200];
            std::snprintf(message, sizeof(message),
                          "Nesting more than %d stencils is not supported. Everything will be drawn without stencil "
                          "for this node and its childs.",
                          s_stencilBits);
            CCLog("%s", message);
            s_nestingMessagePending = false;
        }
        CCNode::visit();
        return;
    }

    ++s_layer;
    // Example: layer 2 gives mask 4 and maskAndLower 7.
    const unsigned mask = 1u << s_layer;
    const unsigned maskAndLower = mask | (mask - 1);

    const bool stencilWasOn = ccGL().IsEnabled(GL_STENCIL_TEST) != 0;
    int writeMask = -1, func = GL_ALWAYS, ref = 0, valueMask = -1;
    int fail = GL_KEEP, depthFail = GL_KEEP, depthPass = GL_KEEP;
    ccGL().GetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    ccGL().GetIntegerv(GL_STENCIL_FUNC, &func);
    ccGL().GetIntegerv(GL_STENCIL_REF, &ref);
    ccGL().GetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    ccGL().GetIntegerv(GL_STENCIL_FAIL, &fail);
    ccGL().GetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
    ccGL().GetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &depthPass);

    ccGL().Enable(GL_STENCIL_TEST);
    // Only this layer's bit may change, leaving the bits of enclosing clipping nodes intact.
    ccGL().StencilMask(mask);
    unsigned char depthWrite = GL_TRUE;
    ccGL().GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    // Depth writes are off so the full-window rect and the stencil shape leave no trace in the
    // depth buffer.
    ccGL().DepthMask(GL_FALSE);

    // This layer's bit over the whole window: set when inverted, cleared otherwise.
    ccGL().StencilFunc(GL_NEVER, int(mask), mask);
    ccGL().StencilOp(m_bInverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    kmGLPushMatrix();
    kmGLLoadIdentity();
    ccDrawSolidRect(CCPoint(0, 0), CCPoint(window.width, window.height), ccColor4F{1, 1, 1, 1});
    kmGLPopMatrix();

    // The stencil's shape flips the bit.
    ccGL().StencilFunc(GL_NEVER, int(mask), mask);
    ccGL().StencilOp(m_bInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    const bool alphaTest = m_fAlphaThreshold < 1.0f;
    bool alphaWasOn = false;
    int alphaFunc = GL_ALWAYS;
    float alphaRef = 0.0f;
    // The alpha test runs before the stencil test, so fragments at or below the threshold never
    // mark the bit.
    if (alphaTest) {
        alphaWasOn = ccGL().IsEnabled(GL_ALPHA_TEST) != 0;
        ccGL().GetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
        ccGL().GetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
        ccGL().Enable(GL_ALPHA_TEST);
        ccGL().AlphaFunc(GL_GREATER, m_fAlphaThreshold);
    }

    // The stencil is drawn in this node's coordinate space.
    kmGLPushMatrix();
    transform();
    m_pStencil->visit();
    kmGLPopMatrix();

    if (alphaTest) {
        ccGL().AlphaFunc(unsigned(alphaFunc), alphaRef);
        if (!alphaWasOn) ccGL().Disable(GL_ALPHA_TEST);
    }
    ccGL().DepthMask(depthWrite);

    // The content, only where this bit and those of the enclosing clipping nodes are set.
    ccGL().StencilFunc(GL_EQUAL, int(maskAndLower), maskAndLower);
    ccGL().StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    CCNode::visit();

    // Restores every value saved above and frees the layer, so siblings and enclosing nodes see
    // unchanged state.
    ccGL().StencilFunc(unsigned(func), ref, unsigned(valueMask));
    ccGL().StencilOp(unsigned(fail), unsigned(depthFail), unsigned(depthPass));
    ccGL().StencilMask(unsigned(writeMask));
    if (!stencilWasOn) ccGL().Disable(GL_STENCIL_TEST);
    --s_layer;
}

}  // namespace q2d
