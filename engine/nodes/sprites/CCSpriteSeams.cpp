/*
 * Puts the sprite-frame and animation caches' purge functions into the engine's seams, so each
 * shared cache can be released through these lambdas.
 */
#include "engine/nodes/sprites/CCSpriteSeams.h"

#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/sprites/CCAnimation.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"

namespace q2d {

void ccInstallSpriteSeams() {
    CCCachePurgeSeam& purges = ccEngineSeams().purges;
    purges.spriteFrameCache = [] { CCSpriteFrameCache::purgeSharedSpriteFrameCache(); };
    purges.animationCache = [] { CCAnimationCache::purgeSharedAnimationCache(); };
}

}  // namespace q2d
