#pragma once
// Ends the shared director at once (its purge releases it and runs the cache entries), so that the
// next use makes a new one. The application's hooks are kept out of the way meanwhile, so the
// ending hook of a test's application is not called.
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"

namespace quorvex_test {

inline void destroyDirector() {
    if (!q2d::CCDirector::sharedDirectorExists()) {
        return;
    }
    q2d::CCApplicationHooks* hooks = q2d::CCApplicationHooks::shared();
    q2d::CCApplicationHooks::setShared(nullptr);
    q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
    director->end();
    director->runFrame(-1.0f);
    q2d::CCApplicationHooks::setShared(hooks);
}

}  // namespace quorvex_test
