#pragma once
// The preset particle systems: quad systems with fixed settings and the built-in soft round
// texture, which is made at run time and shared through the texture cache.
#include "engine/effects/particles/CCParticleSystemQuad.h"

namespace q2d {

// The texture cache key of the built-in particle texture.
constexpr const char* kCCParticleBuiltInTextureKey = "__firePngData";

// The built-in texture (32 by 32, white, alpha falling off from the centre), made and cached on
// first use; null when it cannot be made.
CCTexture2D* ccParticleBuiltInTexture();

#define Q2D_PARTICLE_PRESET(Name, DefaultCount)                                                  \
    class Name : public CCParticleSystemQuad {                                                    \
    public:                                                                                       \
        static constexpr unsigned int kDefaultCount = DefaultCount;                               \
        bool init() { return initWithTotalParticles(kDefaultCount); }                             \
        bool initWithTotalParticles(unsigned int numberOfParticles) override;                     \
        static Name* create() { return createWithTotalParticles(kDefaultCount); }                  \
        static Name* createWithTotalParticles(unsigned int numberOfParticles) {                   \
            auto* system = new Name();                                                            \
            if (system->initWithTotalParticles(numberOfParticles)) {                              \
                system->autorelease();                                                            \
                return system;                                                                    \
            }                                                                                     \
            delete system;                                                                        \
            return nullptr;                                                                       \
        }                                                                                         \
    }

Q2D_PARTICLE_PRESET(CCParticleFire, 250);
Q2D_PARTICLE_PRESET(CCParticleFireworks, 1500);
Q2D_PARTICLE_PRESET(CCParticleSun, 350);
Q2D_PARTICLE_PRESET(CCParticleGalaxy, 200);
Q2D_PARTICLE_PRESET(CCParticleFlower, 250);
Q2D_PARTICLE_PRESET(CCParticleMeteor, 150);
Q2D_PARTICLE_PRESET(CCParticleSpiral, 500);
Q2D_PARTICLE_PRESET(CCParticleExplosion, 700);
Q2D_PARTICLE_PRESET(CCParticleSmoke, 200);
Q2D_PARTICLE_PRESET(CCParticleSnow, 700);
Q2D_PARTICLE_PRESET(CCParticleRain, 1000);

#undef Q2D_PARTICLE_PRESET

}  // namespace q2d
