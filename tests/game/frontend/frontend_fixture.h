#pragma once
// The front end in a real GL context: a headless window of a chosen size gives the display size,
// the generator's interface images and the menu font are on the search paths, frames are stepped
// through the scheduler and touches go through the director's dispatcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCSet.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCUserDefault.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackendHeadless.h"
#include "engine/rendering/CCGraphicsSeams.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLStateCache.h"
#include "tests/support/Director.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl_context.h"

namespace frontend_test {

// A shown label with exactly this text anywhere below the node, or null.
inline q2d::CCLabelTTF* find_shown_label(q2d::CCNode* node, const std::string& text) {
    if (node == nullptr || !node->isVisible()) return nullptr;
    if (auto* label = dynamic_cast<q2d::CCLabelTTF*>(node); label != nullptr && text == label->getString()) return label;
    if (q2d::CCArray* children = node->getChildren()) {
        for (unsigned i = 0; i < children->count(); ++i) {
            if (auto* found = find_shown_label(static_cast<q2d::CCNode*>(children->objectAtIndex(i)), text)) return found;
        }
    }
    return nullptr;
}

// A node's centre in world (GL) coordinates.
inline q2d::CCPoint world_centre(q2d::CCNode* node) {
    const q2d::CCRect box = node->boundingBox();
    const q2d::CCPoint centre(box.getMidX(), box.getMidY());
    return node->getParent() != nullptr ? node->getParent()->convertToWorldSpace(centre) : centre;
}

class FrontendTest : public quorvex_test::GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped()) return;
        // A director an earlier test left behind takes the configuration with it as it goes: the
        // driver's facts are put back, or every GL feature would read as missing.
        quorvex_test::destroyDirector();
        q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(context_->driverInfo());
        q2d::ccResetEngineSeams();
        q2d::ccInstallGraphicsSeams();
        kmGLFreeAll();
        q2d::CCPoolManager::sharedPoolManager()->push();
        q2d::ccSetPlatformBackend(std::make_unique<q2d::CCPlatformBackendHeadless>());
        q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRect(0, 0, 1920, 1080));
        view = q2d::CCEGLView::sharedOpenGLView();
        ASSERT_NE(view, nullptr);
        director = q2d::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        resize(1920, 1080);
        director->setProjection(q2d::kCCDirectorProjection2D);
        q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
        files->addSearchPath(QUORVEX_UI_IMAGES);
        files->addSearchPath(QUORVEX_FONTS_ROOT);
    }

    void TearDown() override {
        // The store keeps its file's path; the next test's settings belong in that test's folder.
        q2d::CCUserDefault::purgeSharedUserDefault();
        // Search paths and found paths name this test's folders, which go with it.
        q2d::CCFileUtils::purgeFileUtils();
        if (context_ == nullptr) return;
        q2d::CCPoolManager::purgePoolManager();
        quorvex_test::destroyDirector();
        if (q2d::CCEGLView::sharedOpenGLViewExists()) q2d::CCEGLView::sharedOpenGLView()->end();
        q2d::CCTextureCache::purgeSharedTextureCache();
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::ccResetEngineSeams();
        q2d::ccSetPlatformBackend(nullptr);
        kmGLFreeAll();
        GLContextTest::TearDown();
    }

    // The window's new size, as the application hands it on.
    void resize(float width, float height) {
        view->frameSizeChanged(width, height);
        view->setDesignResolutionSize(width, height, q2d::kResolutionShowAll);
    }

    // Frames of the scheduler (actions and updates), each ending with the autorelease pool drained
    // as the main loop does.
    void frames(float seconds, float frame = 1.0f / 60.0f) {
        for (float done = 0; done + frame / 2 < seconds; done += frame) {
            director->getScheduler()->update(frame);
            q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
        }
    }

    // One touch at a point in GL coordinates (the dispatcher takes view coordinates, y down).
    void touch(int phase, float x, float y) {
        if (phase == 0) {
            if (current != nullptr) current->release();
            current = new q2d::CCTouch();
        }
        current->setTouchInfo(1, x, view->getFrameSize().height - y);
        q2d::CCSet* set = q2d::CCSet::create();
        set->addObject(current);
        q2d::CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
        if (phase == 0) dispatcher->touchesBegan(set, nullptr);
        if (phase == 1) dispatcher->touchesMoved(set, nullptr);
        if (phase == 2) dispatcher->touchesEnded(set, nullptr);
        if (phase == 2) {
            current->release();
            current = nullptr;
        }
    }
    void tap(float x, float y) {
        touch(0, x, y);
        touch(2, x, y);
    }

    // Draws the node as the window would show it; saved under QUORVEX_FRONTEND_SHOTS when set.
    void screenshot(q2d::CCNode* node, const char* name) {
        const char* folder = std::getenv("QUORVEX_FRONTEND_SHOTS");
        if (folder == nullptr) return;
        const q2d::CCSize size = view->getFrameSize();
        q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(int(size.width), int(size.height));
        ASSERT_NE(target, nullptr);
        target->beginWithClear(0, 0, 0, 1);
        node->visit();
        target->end();
        EXPECT_TRUE(target->saveToFile((std::string(folder) + "/" + name).c_str()));
    }

    // Whatever a scene writes (settings, downloads) goes here, never to the player's own folder.
    const std::string& private_folder() const { return private_folder_.path(); }

    q2d::CCEGLView* view = nullptr;
    q2d::CCDirector* director = nullptr;
    q2d::CCTouch* current = nullptr;

private:
    quorvex_test::TempDir private_folder_;
    quorvex_test::ScopedDataHome private_home_{private_folder_.path()};
};

// The resolution of the packs the tests' download server lists.
constexpr const char* kPack = "1080_1080_4096";

}  // namespace frontend_test
