/*
 * Builds scenes sized to the director's window; create() returns an autoreleased scene, or deletes
 * it and returns null when init fails.
 */
#include "engine/nodes/CCScene.h"

#include "engine/nodes/CCDirector.h"

namespace q2d {

CCScene::CCScene() {
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScene::~CCScene() = default;

bool CCScene::init() {
    // Needs the shared director to exist; the window size is read once, when init runs.
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

CCScene* CCScene::create() {
    auto* scene = new CCScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

}  // namespace q2d
