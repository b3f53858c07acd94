#pragma once
// The root node that the director runs: the size of the window, anchored at its centre with its
// lower-left corner at its position.
#include "engine/nodes/CCNode.h"

namespace q2d {

class CCScene : public CCNode {
public:
    CCScene();
    ~CCScene() override;

    // Sizes the scene to the window.
    bool init();
    static CCScene* create();
};

}  // namespace q2d
