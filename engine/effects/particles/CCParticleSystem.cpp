/*
 * Runs a particle emitter whose settings come from a property-list dictionary or from setters.
 * Particles live in a fixed calloc'd pool whose first m_uParticleCount entries are alive, and the
 * scheduled update emits new ones on a timer, then ages, moves and removes them. Motion follows
 * gravity mode (velocity with radial, tangential and gravity acceleration) or radius mode
 * (spinning on a changing radius). Each live particle goes to updateQuadWithParticle and the step
 * ends with postStep, both empty here. initWithTotalParticles must run before any settings are
 * applied, since it resets blend, emitter mode and position type and schedules the update.
 */
#include "engine/effects/particles/CCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/base/ccBase64.h"
#include "engine/base/ccRandom.h"
#include "engine/effects/particles/CCParticleBatchNode.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/ZipUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// Conversion factors pi/180 and 180/pi.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Uniform in [-1, 1], one draw of the engine's generator.
float randomMinus1To1() { return 2.0f * static_cast<float>(ccRandom()) / static_cast<float>(kRandomMax) - 1.0f; }

// Keeps a randomised colour channel inside [0, 1]; for example, 0.76 + 0.3 gives 1.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// These read one dictionary entry and convert it through CCString's numeric conversions.
float floatFor(CCDictionary* dict, const char* key) { return dict->valueForKey(key)->floatValue(); }
int intFor(CCDictionary* dict, const char* key) { return dict->valueForKey(key)->intValue(); }

}  // namespace

// Everything starts at zero or off. A usable system still needs initWithTotalParticles, which
// allocates the pool and schedules the update.
CCParticleSystem::CCParticleSystem()
    : m_fElapsed(0),
      modeA{CCPoint(0, 0), 0, 0, 0, 0, 0, 0, false},
      modeB{0, 0, 0, 0, 0, 0},
      m_pParticles(nullptr),
      m_fEmitCounter(0),
      m_uParticleIdx(0),
      m_pBatchNode(nullptr),
      m_uAtlasIndex(0),
      m_uAllocatedParticles(0),
      m_bIsActive(true),
      m_uParticleCount(0),
      m_fDuration(0),
      m_fLife(0),
      m_fLifeVar(0),
      m_fAngle(0),
      m_fAngleVar(0),
      m_fStartSize(0),
      m_fStartSizeVar(0),
      m_fEndSize(0),
      m_fEndSizeVar(0),
      // Opaque white until a list or a preset says otherwise.
      m_tStartColor{1, 1, 1, 1},
      m_tStartColorVar{0, 0, 0, 0},
      m_tEndColor{1, 1, 1, 1},
      m_tEndColorVar{0, 0, 0, 0},
      m_fStartSpin(0),
      m_fStartSpinVar(0),
      m_fEndSpin(0),
      m_fEndSpinVar(0),
      m_fEmissionRate(0),
      m_uTotalParticles(0),
      m_pTexture(nullptr),
      m_tBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA},
      m_bOpacityModifyRGB(false),
      m_ePositionType(kCCPositionTypeFree),
      m_bIsAutoRemoveOnFinish(false),
      m_nEmitterMode(kCCParticleModeGravity) {}

// The pool came from calloc, so free releases it. The texture reference released here is the one
// taken in setTexture.
CCParticleSystem::~CCParticleSystem() {
    std::free(m_pParticles);
    m_pParticles = nullptr;
    if (m_pTexture != nullptr) m_pTexture->release();
}

// A failed load is deleted directly rather than released. This relies on a failing initialisation
// having unscheduled the system, as abandonLoad does.
CCParticleSystem* CCParticleSystem::create(const char* plistFile) {
    auto* system = new CCParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

CCParticleSystem* CCParticleSystem::createWithTotalParticles(unsigned int numberOfParticles) {
    auto* system = new CCParticleSystem();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// Without a count, the system uses 150 particles.
bool CCParticleSystem::init() { return initWithTotalParticles(150); }

// The property list is read from the resolved full path, but the texture directory comes from the
// name as passed. "fx/fire.plist" gives "fx/"; "fire.plist" gives an empty directory.
bool CCParticleSystem::initWithFile(const char* plistFile) {
    if (plistFile == nullptr) return false;
    m_sPlistFile = CCFileUtils::sharedFileUtils()->fullPathForFilename(plistFile);
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(m_sPlistFile.c_str());
    if (dict == nullptr) {
        CCLog("q2d: Particle system: cannot read the property list %s", plistFile);
        return false;
    }
    const std::string name(plistFile);
    const size_t slash = name.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const bool ok = initWithDictionary(dict, dirname.c_str());
    // The dictionary is released once, whether loading succeeded or not.
    dict->release();
    return ok;
}

bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary) { return initWithDictionary(dictionary, ""); }

bool CCParticleSystem::abandonLoad() {
    // The scheduler holds the system from its initialisation on; the factory that deletes a
    // system whose load failed must find it held by nobody else.
    unscheduleUpdate();
    // Returns false so a failing step can simply return abandonLoad().
    return false;
}

// Range failures on maxParticles happen before anything is scheduled, so they return false
// directly; every later failure goes through abandonLoad. The pool is allocated first because
// initWithTotalParticles resets the blend function and emitter mode, and the keys below then
// overwrite them.
bool CCParticleSystem::initWithDictionary(CCDictionary* dict, const char* dirname) {
    if (dict == nullptr) return false;
    const int maxParticles = intFor(dict, "maxParticles");
    if (maxParticles <= 0 || static_cast<unsigned int>(maxParticles) > kCCParticleMaxTotal) {
        CCLog("q2d: Particle system: maxParticles %d is outside 1 to %u", maxParticles, kCCParticleMaxTotal);
        return false;
    }
    if (!initWithTotalParticles(static_cast<unsigned int>(maxParticles))) return false;

    m_fAngle = floatFor(dict, "angle");
    m_fAngleVar = floatFor(dict, "angleVariance");
    m_fDuration = floatFor(dict, "duration");
    // Blend factors are read as raw integers. A later setTexture runs updateBlendFunc, which may
    // still change the source factor of the default pair.
    m_tBlendFunc.src = static_cast<unsigned int>(intFor(dict, "blendFuncSource"));
    m_tBlendFunc.dst = static_cast<unsigned int>(intFor(dict, "blendFuncDestination"));
    m_tStartColor = ccColor4F{floatFor(dict, "startColorRed"), floatFor(dict, "startColorGreen"),
                              floatFor(dict, "startColorBlue"), floatFor(dict, "startColorAlpha")};
    m_tStartColorVar = ccColor4F{floatFor(dict, "startColorVarianceRed"), floatFor(dict, "startColorVarianceGreen"),
                                 floatFor(dict, "startColorVarianceBlue"), floatFor(dict, "startColorVarianceAlpha")};
    m_tEndColor = ccColor4F{floatFor(dict, "finishColorRed"), floatFor(dict, "finishColorGreen"),
                            floatFor(dict, "finishColorBlue"), floatFor(dict, "finishColorAlpha")};
    m_tEndColorVar = ccColor4F{floatFor(dict, "finishColorVarianceRed"), floatFor(dict, "finishColorVarianceGreen"),
                               floatFor(dict, "finishColorVarianceBlue"), floatFor(dict, "finishColorVarianceAlpha")};
    m_fStartSize = floatFor(dict, "startParticleSize");
    m_fStartSizeVar = floatFor(dict, "startParticleSizeVariance");
    m_fEndSize = floatFor(dict, "finishParticleSize");
    m_fEndSizeVar = floatFor(dict, "finishParticleSizeVariance");
    setPosition(CCPoint(floatFor(dict, "sourcePositionx"), floatFor(dict, "sourcePositiony")));
    m_tPosVar = CCPoint(floatFor(dict, "sourcePositionVariancex"), floatFor(dict, "sourcePositionVariancey"));
    m_fStartSpin = floatFor(dict, "rotationStart");
    m_fStartSpinVar = floatFor(dict, "rotationStartVariance");
    m_fEndSpin = floatFor(dict, "rotationEnd");
    m_fEndSpinVar = floatFor(dict, "rotationEndVariance");

    // Any emitter type other than gravity or radius aborts the load.
    m_nEmitterMode = intFor(dict, "emitterType");
    if (m_nEmitterMode == kCCParticleModeGravity) {
        modeA.gravity = CCPoint(floatFor(dict, "gravityx"), floatFor(dict, "gravityy"));
        modeA.speed = floatFor(dict, "speed");
        modeA.speedVar = floatFor(dict, "speedVariance");
        modeA.radialAccel = floatFor(dict, "radialAcceleration");
        modeA.radialAccelVar = floatFor(dict, "radialAccelVariance");
        modeA.tangentialAccel = floatFor(dict, "tangentialAcceleration");
        modeA.tangentialAccelVar = floatFor(dict, "tangentialAccelVariance");
        modeA.rotationIsDir = dict->valueForKey("rotationIsDir")->boolValue();
    } else if (m_nEmitterMode == kCCParticleModeRadius) {
        // Radius mode starts particles at maxRadius and moves them toward minRadius, with no
        // variance on the end radius.
        modeB.startRadius = floatFor(dict, "maxRadius");
        modeB.startRadiusVar = floatFor(dict, "maxRadiusVariance");
        modeB.endRadius = floatFor(dict, "minRadius");
        modeB.endRadiusVar = 0;
        modeB.rotatePerSecond = floatFor(dict, "rotatePerSecond");
        modeB.rotatePerSecondVar = floatFor(dict, "rotatePerSecondVariance");
    } else {
        CCLog("q2d: Particle system: emitter type %d is not supported", m_nEmitterMode);
        return abandonLoad();
    }

    m_fLife = floatFor(dict, "particleLifespan");
    m_fLifeVar = floatFor(dict, "particleLifespanVariance");
    // The rate keeps a full pool in steady state: 200 particles with a 2 second life give 100 per
    // second.
    m_fEmissionRate = static_cast<float>(m_uTotalParticles) / m_fLife;

    // A batched system draws with the batch node's texture, so texture loading is skipped.
    if (m_pBatchNode != nullptr) return true;

    m_bOpacityModifyRGB = false;
    std::string textureName = dict->valueForKey("textureFileName")->getCString();
    const std::string directory = dirname != nullptr ? dirname : "";
    // The texture is looked for beside the property list, whatever directory the list names. With
    // dirname "fx/", both "fire.png" and "art/fire.png" become "fx/fire.png", and "fx/fire.png"
    // stays as it is.
    const size_t slash = textureName.rfind('/');
    if (slash == std::string::npos) {
        textureName = directory + textureName;
    } else if (textureName.substr(0, slash + 1) != directory) {
        textureName = directory + textureName.substr(slash + 1);
    }

    if (!textureName.empty()) {
        CCFileUtils* files = CCFileUtils::sharedFileUtils();
        // File notifications are silenced for this one lookup, so a missing image file falls
        // through quietly to the embedded data. The previous setting is restored either way.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureName.c_str());
        files->setPopupNotify(notify);
        if (texture != nullptr) {
            setTexture(texture);
            return true;
        }
    }

    // Embedded data is the fallback. When there is none, the load still succeeds without setting a
    // texture.
    const CCString* data = dict->valueForKey("textureImageData");
    if (data->length() == 0) return true;

    unsigned char* decoded = nullptr;
    // Embedded bytes are Base64 text of compressed data. They are decoded, then inflated, then
    // CCImage detects the format itself (kFmtUnknown).
    const int decodedLength =
        ccBase64Decode(reinterpret_cast<const unsigned char*>(data->getCString()), data->length(), &decoded);
    if (decoded == nullptr || decodedLength <= 0) {
        delete[] decoded;
        CCLog("q2d: Particle system: the embedded texture is not Base64");
        return abandonLoad();
    }
    unsigned char* inflated = nullptr;
    const int inflatedLength =
        ZipUtils::ccInflateMemory(decoded, static_cast<unsigned int>(decodedLength), &inflated);
    delete[] decoded;
    if (inflated == nullptr || inflatedLength <= 0) {
        std::free(inflated);
        CCLog("q2d: Particle system: the embedded texture does not inflate");
        return abandonLoad();
    }
    auto* image = new CCImage();
    const bool imageOk = image->initWithImageData(inflated, inflatedLength, CCImage::kFmtUnknown, 0, 0, 8);
    std::free(inflated);
    if (!imageOk) {
        image->release();
        CCLog("q2d: Particle system: the embedded texture is not an image");
        return abandonLoad();
    }
    // The image is registered in the cache under the rewritten texture name. The local image
    // reference is dropped as soon as the cache call returns.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addUIImage(image, textureName.c_str());
    image->release();
    if (texture == nullptr) return abandonLoad();
    setTexture(texture);
    return true;
}

// Valid counts run from 1 to kCCParticleMaxTotal. Calling again frees the old pool, starts an
// empty zeroed one and drops any live particles. It also resets blend, position type, emitter mode
// and auto-removal to their defaults.
bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles) {
    if (numberOfParticles == 0 || numberOfParticles > kCCParticleMaxTotal) {
        CCLog("q2d: Particle system: %u particles is outside 1 to %u", numberOfParticles, kCCParticleMaxTotal);
        return false;
    }
    m_uTotalParticles = numberOfParticles;
    std::free(m_pParticles);
    m_pParticles = static_cast<sCCParticle*>(std::calloc(numberOfParticles, sizeof(sCCParticle)));
    if (m_pParticles == nullptr) {
        CCLog("Particle system: not enough memory");
        m_uTotalParticles = 0;
        m_uAllocatedParticles = 0;
        return false;
    }
    m_uAllocatedParticles = numberOfParticles;
    m_uParticleCount = 0;
    // A batched system owns quads m_uAtlasIndex + 0 to total - 1, one per pool slot.
    if (m_pBatchNode != nullptr) {
        for (unsigned int i = 0; i < m_uTotalParticles; ++i) m_pParticles[i].atlasIndex = i;
    }
    m_bIsActive = true;
    m_tBlendFunc = ccBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA};
    m_ePositionType = kCCPositionTypeFree;
    m_nEmitterMode = kCCParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;
    // From here the scheduler holds the system, which is why later load failures must unschedule.
    scheduleUpdateWithPriority(1);
    return true;
}

// Live particles always occupy [0, m_uParticleCount), so a new one goes at the end.
bool CCParticleSystem::addParticle() {
    if (isFull()) return false;
    initParticle(&m_pParticles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

// Each property is its base plus its variance times a uniform draw in [-1, 1]; life 3 with
// variance 0.25 gives 2.75 to 3.25 seconds. Deltas are per second, so each value reaches its end
// setting as the particle dies. For example, red going from 0.76 to 0 over 3 seconds steps by
// about -0.253 per second.
void CCParticleSystem::initParticle(sCCParticle* particle) {
    particle->timeToLive = std::max(0.0f, m_fLife + m_fLifeVar * randomMinus1To1());
    particle->pos.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
    particle->pos.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

    ccColor4F start;
    start.r = clamp01(m_tStartColor.r + m_tStartColorVar.r * randomMinus1To1());
    start.g = clamp01(m_tStartColor.g + m_tStartColorVar.g * randomMinus1To1());
    start.b = clamp01(m_tStartColor.b + m_tStartColorVar.b * randomMinus1To1());
    start.a = clamp01(m_tStartColor.a + m_tStartColorVar.a * randomMinus1To1());
    ccColor4F end;
    end.r = clamp01(m_tEndColor.r + m_tEndColorVar.r * randomMinus1To1());
    end.g = clamp01(m_tEndColor.g + m_tEndColorVar.g * randomMinus1To1());
    end.b = clamp01(m_tEndColor.b + m_tEndColorVar.b * randomMinus1To1());
    end.a = clamp01(m_tEndColor.a + m_tEndColorVar.a * randomMinus1To1());
    const float life = particle->timeToLive;
    particle->color = start;
    particle->deltaColor = ccColor4F{(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                                     (end.a - start.a) / life};

    const float startSize = std::max(0.0f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
    particle->size = startSize;
    // The equal-size marker keeps the start size for the whole life.
    if (m_fEndSize == kCCParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
        particle->deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
    const float endSpin = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
    particle->rotation = startSpin;
    particle->deltaRotation = (endSpin - startSpin) / life;

    // startPos records where the emitter was at birth. update uses it to leave the particle behind
    // when the emitter moves.
    if (m_ePositionType == kCCPositionTypeFree) {
        particle->startPos = convertToWorldSpace(CCPoint(0, 0));
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        particle->startPos = m_obPosition;
    }

    const float a = (m_fAngle + m_fAngleVar * randomMinus1To1()) * kDegreesToRadians;
    if (m_nEmitterMode == kCCParticleModeGravity) {
        const float speed = modeA.speed + modeA.speedVar * randomMinus1To1();
        particle->modeA.dir = CCPoint(std::cos(a) * speed, std::sin(a) * speed);
        particle->modeA.radialAccel = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
        particle->modeA.tangentialAccel = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
        // The particle faces its direction of travel: a velocity straight up (90 degrees) gives a
        // rotation of -90.
        if (modeA.rotationIsDir) {
            particle->rotation = -std::atan2(particle->modeA.dir.y, particle->modeA.dir.x) * kRadiansToDegrees;
        }
    } else {
        const float startRadius = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
        const float endRadius = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
        particle->modeB.radius = startRadius;
        particle->modeB.deltaRadius =
            modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius ? 0.0f : (endRadius - startRadius) / life;
        particle->modeB.angle = a;
        // degreesPerSecond is stored in radians per second, matching the radian angle above.
        particle->modeB.degreesPerSecond =
            (modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1()) * kDegreesToRadians;
    }
}

// Stops emission only; live particles keep ageing until they die.
void CCParticleSystem::stopSystem() {
    m_bIsActive = false;
    m_fElapsed = m_fDuration;
    m_fEmitCounter = 0;
}

// Restarts emission and zeroes every live particle's remaining time, so the next visible update
// removes them all.
void CCParticleSystem::resetSystem() {
    m_bIsActive = true;
    m_fElapsed = 0;
    for (unsigned int i = 0; i < m_uParticleCount; ++i) m_pParticles[i].timeToLive = 0;
}

bool CCParticleSystem::isFull() { return m_uParticleCount == m_uTotalParticles; }

void CCParticleSystem::update(float dt) {
    if (m_bIsActive && m_fEmissionRate != 0) {
        const float rate = 1.0f / m_fEmissionRate;
        if (m_uParticleCount < m_uTotalParticles) m_fEmitCounter += dt;
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
            addParticle();
            m_fEmitCounter -= rate;
        }
        m_fElapsed += dt;
        // Once the duration has passed, emission stays off until resetSystem.
        if (m_fDuration != kCCParticleDurationInfinity && m_fDuration < m_fElapsed) stopSystem();
    }

    m_uParticleIdx = 0;
    // currentPosition is the node origin in world space for free particles, the node position for
    // relative ones, and zero otherwise.
    CCPoint currentPosition(0, 0);
    if (m_ePositionType == kCCPositionTypeFree) {
        currentPosition = convertToWorldSpace(CCPoint(0, 0));
    } else if (m_ePositionType == kCCPositionTypeRelative) {
        currentPosition = m_obPosition;
    }

    // Particles age and move only while the node is visible.
    if (m_bVisible) {
        while (m_uParticleIdx < m_uParticleCount) {
            sCCParticle* p = &m_pParticles[m_uParticleIdx];
            p->timeToLive -= dt;
            // Writing the test as !(x > 0) also counts a NaN lifetime as dead.
            if (!(p->timeToLive > 0)) {
                const unsigned int deadAtlasIndex = p->atlasIndex;
                const unsigned int last = m_uParticleCount - 1;
                // Removal moves the last live particle into this slot and does not advance the
                // index, so the moved particle is still processed in this pass.
                if (m_uParticleIdx != last) m_pParticles[m_uParticleIdx] = m_pParticles[last];
                if (m_pBatchNode != nullptr) {
                    // The dead quad is hidden and its atlas index moves to the slot just past the
                    // live range. The next particle emitted there reuses that quad, and each slot
                    // keeps a distinct index.
                    m_pBatchNode->disableParticle(m_uAtlasIndex + deadAtlasIndex);
                    m_pParticles[last].atlasIndex = deadAtlasIndex;
                }
                --m_uParticleCount;
                // Auto-removal returns at once after detaching, skipping postStep and any further
                // use of the node.
                if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish) {
                    unscheduleUpdate();
                    if (m_pParent != nullptr) m_pParent->removeChild(this, true);
                    return;
                }
                continue;
            }

            if (m_nEmitterMode == kCCParticleModeGravity) {
                CCPoint radial(0, 0);
                // Radial is the unit vector from the origin to the particle, left at zero at the
                // origin to avoid dividing by zero. pos (3, 4) gives radial (0.6, 0.8) and
                // tangential (-0.8, 0.6), a quarter turn counter-clockwise.
                if (p->pos.x != 0 || p->pos.y != 0) {
                    const float length = std::sqrt(p->pos.x * p->pos.x + p->pos.y * p->pos.y);
                    radial = CCPoint(p->pos.x / length, p->pos.y / length);
                }
                const CCPoint tangential(-radial.y, radial.x);
                const float ax = radial.x * p->modeA.radialAccel + tangential.x * p->modeA.tangentialAccel +
                                 modeA.gravity.x;
                const float ay = radial.y * p->modeA.radialAccel + tangential.y * p->modeA.tangentialAccel +
                                 modeA.gravity.y;
                // Velocity is updated before position: one Euler step per frame.
                p->modeA.dir.x += ax * dt;
                p->modeA.dir.y += ay * dt;
                p->pos.x += p->modeA.dir.x * dt;
                p->pos.y += p->modeA.dir.y * dt;
            } else {
                p->modeB.angle += p->modeB.degreesPerSecond * dt;
                p->modeB.radius += p->modeB.deltaRadius * dt;
                // The particle sits on a circle around the origin. The negated cos and sin put
                // angle 0 at radius 100 on (-100, 0).
                p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
            }

            // Colour steps linearly and is not clamped here; size is held at zero or above.
            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size = std::max(0.0f, p->size + p->deltaSize * dt);
            p->rotation += p->deltaRotation * dt;

            CCPoint newPosition = p->pos;
            // Free and relative particles are shifted back by how far the emitter has moved since
            // their birth. A particle born with startPos (100, 100) while the emitter is now at
            // (150, 100) draws 50 units left in node space, so it stays where it was emitted.
            if (m_ePositionType == kCCPositionTypeFree || m_ePositionType == kCCPositionTypeRelative) {
                newPosition = CCPoint(p->pos.x - (currentPosition.x - p->startPos.x),
                                      p->pos.y - (currentPosition.y - p->startPos.y));
            }
            // A batch node draws every system in its own space, so this system's position is
            // added.
            if (m_pBatchNode != nullptr) {
                newPosition = CCPoint(newPosition.x + m_obPosition.x, newPosition.y + m_obPosition.y);
            }
            updateQuadWithParticle(p, newPosition);
            ++m_uParticleIdx;
        }
    }
    // postStep runs only for an unbatched system.
    if (m_pBatchNode == nullptr) postStep();
}

void CCParticleSystem::updateWithNoTime() { update(0.0f); }

// Empty in this class, so a bare CCParticleSystem simulates particles but produces nothing to
// draw.
void CCParticleSystem::updateQuadWithParticle(sCCParticle*, const CCPoint&) {}

void CCParticleSystem::postStep() {}

void CCParticleSystem::setTotalParticles(unsigned int total) {
    // Only the drawing subclass can grow the arrays; past them emission would write out of bounds.
    if (total > m_uAllocatedParticles) {
        CCLog("q2d: Particle system: %u particles exceeds the %u allocated", total, m_uAllocatedParticles);
        return;
    }
    m_uTotalParticles = total;
    // Live particles beyond the new total are dropped.
    if (m_uParticleCount > total) m_uParticleCount = total;
}

// The new texture is retained before the old one is released. updateBlendFunc then fits the blend
// to the new texture.
void CCParticleSystem::setTexture(CCTexture2D* texture) {
    if (m_pTexture == texture) return;
    if (texture != nullptr) texture->retain();
    if (m_pTexture != nullptr) m_pTexture->release();
    m_pTexture = texture;
    updateBlendFunc();
}

void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc) {
    // updateBlendFunc runs only when the pair actually changes.
    if (m_tBlendFunc.src != blendFunc.src || m_tBlendFunc.dst != blendFunc.dst) {
        m_tBlendFunc = blendFunc;
        updateBlendFunc();
    }
}

// Only the default pair (ONE, ONE_MINUS_SRC_ALPHA) is adjusted. With a premultiplied texture the
// pair stays and opacity-modifies-RGB turns on; otherwise the source becomes SRC_ALPHA. Any other
// pair is left as set, with opacity-modifies-RGB off.
void CCParticleSystem::updateBlendFunc() {
    if (m_pTexture == nullptr) return;
    const bool premultiplied = m_pTexture->hasPremultipliedAlpha();
    m_bOpacityModifyRGB = false;
    if (m_tBlendFunc.src == CC_GL_ONE && m_tBlendFunc.dst == CC_GL_ONE_MINUS_SRC_ALPHA) {
        if (premultiplied) {
            m_bOpacityModifyRGB = true;
        } else {
            m_tBlendFunc.src = CC_GL_SRC_ALPHA;
        }
    }
}

bool CCParticleSystem::isBlendAdditive() {
    return m_tBlendFunc.src == CC_GL_SRC_ALPHA && m_tBlendFunc.dst == CC_GL_ONE;
}

// Turning additive off picks normal alpha blending for the texture: SRC_ALPHA for a
// non-premultiplied texture, ONE for a premultiplied texture or none.
void CCParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        m_tBlendFunc = ccBlendFunc{CC_GL_SRC_ALPHA, CC_GL_ONE};
    } else if (m_pTexture != nullptr && !m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc = ccBlendFunc{CC_GL_SRC_ALPHA, CC_GL_ONE_MINUS_SRC_ALPHA};
    } else {
        m_tBlendFunc = ccBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Attaching sets each slot's atlas index to its own slot number; detaching leaves the indices as
// they were.
void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode) {
    if (m_pBatchNode == batchNode) return;
    m_pBatchNode = batchNode;
    if (batchNode != nullptr && m_pParticles != nullptr) {
        for (unsigned int i = 0; i < m_uTotalParticles; ++i) m_pParticles[i].atlasIndex = i;
    }
}

}  // namespace q2d
