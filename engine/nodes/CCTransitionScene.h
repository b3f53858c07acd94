#pragma once
// The scene type of the scene transitions. The director tests for it: while a transition runs
// or is about to run, the transition sends the enter and exit notifications itself. The
// transitions themselves build on this class.
#include "engine/nodes/CCScene.h"

namespace q2d {

class CCTransitionScene : public CCScene {
public:
    CCTransitionScene() = default;
    ~CCTransitionScene() override = default;
};

}  // namespace q2d
