/*
 * Gives each preset particle class its initWithTotalParticles: the base quad initialisation runs
 * first, then applyPreset copies one constant PRESET_VALUES record onto the system. applyPreset
 * places the emitter from the window size, derives the emission rate from the particle count and
 * attaches the shared built-in texture. ccParticleBuiltInTexture draws that texture as a soft
 * white spot and stores it in the texture cache under kCCParticleBuiltInTextureKey. Later calls
 * find it there and return the cached copy.
 */
#include "engine/effects/particles/CCParticleExamples.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nodes/CCDirector.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// The built-in texture is kSpotSize pixels square at four bytes per pixel (32 × 32 × 4 = 4096
// bytes). Alpha reaches zero kSpotRadius pixels from the pixel (kSpotCentre, kSpotCentre).
constexpr int kSpotSize = 32;
constexpr float kSpotCentre = 15.0f;
constexpr float kSpotRadius = 15.0f;

// What one preset sets; an emission rate divisor of 0 means the fixed rate is used.
struct PRESET_VALUES {
    float duration;
    CCPoint gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    // Node position as fractions of the window plus a fixed offset.
    float xOfWidth, xOffset, yOfHeight, yOffset;
    float posVarXOfWidth, posVarX, posVarY;
    float life, lifeVar;
    float rateDivisor, fixedRate;
    float startSize, startSizeVar;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    // When true, the blend becomes SRC_ALPHA, ONE; when false, setBlendAdditive chooses normal
    // alpha blending to suit the attached texture.
    bool additive;
};

// Every preset runs in gravity mode and uses the equal-size marker for the end size, so its
// particles keep their start size for their whole life. With no director, the window size is taken
// as zero and only the fixed offsets place the node.
void applyPreset(CCParticleSystemQuad* system, const PRESET_VALUES& v) {
    const CCSize window =
        CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getWinSize() : CCSize(0, 0);
    if (v.additive) system->setBlendAdditive(true);
    system->setDuration(v.duration);
    system->setEmitterMode(kCCParticleModeGravity);
    system->setGravity(v.gravity);
    system->setSpeed(v.speed);
    system->setSpeedVar(v.speedVar);
    system->setRadialAccel(v.radialAccel);
    system->setRadialAccelVar(v.radialAccelVar);
    system->setTangentialAccel(v.tangentialAccel);
    system->setTangentialAccelVar(v.tangentialAccelVar);
    system->setAngle(v.angle);
    system->setAngleVar(v.angleVar);
    // Worked example for fire: xOfWidth 0.5 and yOffset 60 on a 480 by 320 window give position
    // (240, 60). Snow's yOfHeight 1 and yOffset 10 give (240, 330), just above the top edge.
    system->setPosition(CCPoint(window.width * v.xOfWidth + v.xOffset, window.height * v.yOfHeight + v.yOffset));
    system->setPosVar(CCPoint(window.width * v.posVarXOfWidth + v.posVarX, v.posVarY));
    system->setLife(v.life);
    system->setLifeVar(v.lifeVar);
    system->setStartSize(v.startSize);
    system->setStartSizeVar(v.startSizeVar);
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    // Fire's divisor 3 with 250 particles gives about 83.3 per second, which renews a full pool
    // once per three-second life. Snow's divisor 0 selects its fixedRate of 10 per second instead.
    system->setEmissionRate(v.rateDivisor != 0 ? static_cast<float>(system->getTotalParticles()) / v.rateDivisor
                                               : v.fixedRate);
    system->setStartColor(v.startColor);
    system->setStartColorVar(v.startColorVar);
    system->setEndColor(v.endColor);
    system->setEndColorVar(v.endColorVar);
    // The texture is set before the final setBlendAdditive because setTexture runs
    // updateBlendFunc, which can change the source factor. The last call settles the blend for the
    // texture actually attached.
    CCTexture2D* texture = ccParticleBuiltInTexture();
    if (texture != nullptr) system->setTexture(texture);
    system->setBlendAdditive(v.additive);
}

// kClear serves as a zero colour variance; kBlack serves as an opaque black end colour.
constexpr ccColor4F kClear{0, 0, 0, 0};
constexpr ccColor4F kBlack{0, 0, 0, 1};

// clang-format off
const PRESET_VALUES kFire{-1, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, 0.5f, 0, 0, 60, 0, 40, 20, 3, 0.25f, 3, 0,
                          54, 10, {0.76f, 0.25f, 0.12f, 1}, kClear, kBlack, kClear, true};
// Fields follow PRESET_VALUES order. Fireworks launches particles upward from the window centre at
// 180 ± 50 and pulls them down with gravity -90.
const PRESET_VALUES kFireworks{-1, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, 0.5f, 0, 0.5f, 0, 0, 0, 0, 3.5f, 1, 3.5f, 0,
                               8, 2, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f},
                               {0.1f, 0.1f, 0.1f, 0.2f}, false};
const PRESET_VALUES kSun{-1, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, 0.5f, 0, 0.5f, 0, 0, 0, 0, 1, 0.5f, 1, 0,
                         30, 10, {0.76f, 0.25f, 0.12f, 1}, kClear, kBlack, kClear, true};
const PRESET_VALUES kGalaxy{-1, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, 0.5f, 0, 0.5f, 0, 0, 0, 0, 4, 1, 4, 0,
                            37, 10, {0.12f, 0.25f, 0.76f, 1}, kClear, kBlack, kClear, true};
const PRESET_VALUES kFlower{-1, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, 0.5f, 0, 0.5f, 0, 0, 0, 0, 4, 1, 4, 0,
                            30, 10, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, kBlack, kClear, true};
const PRESET_VALUES kMeteor{-1, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, 0.5f, 0, 0.5f, 0, 0, 0, 0, 2, 1, 2, 0,
                            60, 10, {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kBlack, kClear, true};
const PRESET_VALUES kSpiral{-1, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 12, 0, 12, 0,
                            20, 0, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1},
                            {0.5f, 0.5f, 0.5f, 0}, false};
// Duration 0.1 with rateDivisor 0.1 makes a burst: 700 particles at 7000 per second fill the pool
// in about 0.1 second, and then emission stops.
const PRESET_VALUES kExplosion{0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, 0.5f, 0, 0.5f, 0, 0, 0, 0, 5, 2, 0.1f, 0,
                               15, 10, {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0},
                               {0.5f, 0.5f, 0.5f, 0}, false};
const PRESET_VALUES kSmoke{-1, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, 0.5f, 0, 0, 0, 0, 20, 0, 4, 1, 4, 0,
                           60, 10, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kBlack, kClear, false};
// Snow and rain use rateDivisor 0, so their fixed rates of 10 and 20 per second apply. An x
// variance of half the width around the window centre spreads them across the whole width.
const PRESET_VALUES kSnow{-1, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, 0.5f, 0, 1, 10, 0.5f, 0, 0, 45, 15, 0, 10,
                          10, 5, {1, 1, 1, 1}, kClear, {1, 1, 1, 0}, kClear, false};
const PRESET_VALUES kRain{-1, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, 0.5f, 0, 1, 0, 0.5f, 0, 0, 4.5f, 0, 0, 20,
                          4, 2, {0.7f, 0.8f, 1, 1}, kClear, {0.7f, 0.8f, 1, 0.5f}, kClear, false};
// clang-format on

}  // namespace

// Each call first checks the cache under the built-in key, so the pixels are drawn at most once
// while the cached texture stays. Returns null when the image or texture cannot be made.
CCTexture2D* ccParticleBuiltInTexture() {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* cached = cache->textureForKey(kCCParticleBuiltInTextureKey)) return cached;
    std::vector<unsigned char> pixels(kSpotSize * kSpotSize * 4);
    for (int y = 0; y < kSpotSize; ++y) {
        for (int x = 0; x < kSpotSize; ++x) {
            // Worked values: the centre pixel (15, 15) has d 0, t 1 and alpha 255. Pixel (15, 8)
            // has d 7 and t ≈ 0.533, giving alpha ≈ 140. Pixel (15, 0) and every corner fall at or
            // beyond the radius and get alpha 0.
            const float d = std::hypot(static_cast<float>(x) - kSpotCentre, static_cast<float>(y) - kSpotCentre);
            const float t = std::max(0.0f, 1.0f - d / kSpotRadius);
            unsigned char* p = &pixels[static_cast<size_t>((y * kSpotSize + x) * 4)];
            // Colour is white everywhere; only alpha varies.
            p[0] = p[1] = p[2] = 255;
            // Smooth at the rim, full at the centre.
            p[3] = static_cast<unsigned char>(std::lround(255.0f * t * t * (3.0f - 2.0f * t)));
        }
    }
    auto* image = new CCImage();
    CCTexture2D* texture = nullptr;
    // The buffer is raw RGBA at 8 bits per component, sized kSpotSize by kSpotSize.
    if (image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, kSpotSize,
                                 kSpotSize, 8)) {
        texture = cache->addUIImage(image, kCCParticleBuiltInTextureKey);
    }
    // The local image reference is dropped whether or not a texture was made. texture stays null
    // if the image failed to initialise.
    image->release();
    return texture;
}

// The base initialisation must come first: it allocates the pool and sets the particle total that
// applyPreset divides for the rate, and it resets blend, mode and position type, which the preset
// then overrides.
#define Q2D_PRESET_INIT(Name, Values)                                                 \
    bool Name::initWithTotalParticles(unsigned int numberOfParticles) {               \
        if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false; \
        applyPreset(this, Values);                                                    \
        return true;                                                                  \
    }

Q2D_PRESET_INIT(CCParticleFire, kFire)
Q2D_PRESET_INIT(CCParticleFireworks, kFireworks)
Q2D_PRESET_INIT(CCParticleSun, kSun)
Q2D_PRESET_INIT(CCParticleGalaxy, kGalaxy)
Q2D_PRESET_INIT(CCParticleFlower, kFlower)
Q2D_PRESET_INIT(CCParticleMeteor, kMeteor)
Q2D_PRESET_INIT(CCParticleSpiral, kSpiral)
Q2D_PRESET_INIT(CCParticleExplosion, kExplosion)
Q2D_PRESET_INIT(CCParticleSmoke, kSmoke)
Q2D_PRESET_INIT(CCParticleSnow, kSnow)
Q2D_PRESET_INIT(CCParticleRain, kRain)

#undef Q2D_PRESET_INIT

}  // namespace q2d
