/*
 * Holds the settings for two kinds of motion: modeA carries gravity, speed and accelerations, and
 * modeB carries radii and a turn rate. sCCParticle has matching per-particle blocks for both.
 * Particle records live in m_pParticles, which has m_uAllocatedParticles slots, of which
 * m_uTotalParticles are in use. A drawing subclass writes each particle's geometry through
 * updateQuadWithParticle and publishes it in postStep. That geometry goes into the subclass's own
 * storage, or, while a batch node is set, into the batch atlas starting at m_uAtlasIndex. Most
 * accessors below are plain stores with no range or mode check.
 */
#pragma once
// The particle emitter: emits particles at a fixed rate, moves them in the gravity or the radius
// mode and fades colour, size and spin from a start to an end value. A drawing subclass turns
// each live particle into geometry through updateQuadWithParticle; this class draws nothing.
// Random values come from the engine's generator, so a seeded run repeats.
#include <string>

#include "engine/base/ccTypes.h"
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTextureProtocol.h"

namespace q2d {

class CCDictionary;
class CCParticleBatchNode;
class CCTexture2D;

// A negative marker, not a measure: -1 cannot be a real duration, so it stays distinguishable from
// any set length.
constexpr float kCCParticleDurationInfinity = -1.0f;
constexpr float kCCParticleStartSizeEqualToEndSize = -1.0f;
constexpr float kCCParticleStartRadiusEqualToEndRadius = -1.0f;

// Quads are addressed with 16-bit indices: no system holds more particles than this.
constexpr unsigned int kCCParticleMaxTotal = 16384;

// The values m_nEmitterMode takes; setEmitterMode stores any int without checking it against these
// two.
enum {
    kCCParticleModeGravity = 0,
    kCCParticleModeRadius = 1,
};

typedef enum {
    kCCPositionTypeFree = 0,
    kCCPositionTypeRelative = 1,
    kCCPositionTypeGrouped = 2,
} tCCPositionType;

// One record per slot of m_pParticles. Both mode blocks are stored in every record, whichever mode
// is running.
struct sCCParticle {
    CCPoint pos;
    CCPoint startPos;
    ccColor4F color;
    ccColor4F deltaColor;
    float size;
    float deltaSize;
    float rotation;
    float deltaRotation;
    float timeToLive;
    // The quad subclass adds this to the system's m_uAtlasIndex to find the particle's quad in a
    // batch atlas, and skips the write when the sum is at or past the atlas capacity.
    unsigned int atlasIndex;
    struct {
        CCPoint dir;
        float radialAccel;
        float tangentialAccel;
    } modeA;
    struct {
        float angle;
        float degreesPerSecond;
        float radius;
        float deltaRadius;
    } modeB;
};

// Also implements CCTextureProtocol, so texture and blend function can be set through that
// interface; both are overridden below.
class CCParticleSystem : public CCNode, public CCTextureProtocol {
public:
    CCParticleSystem();
    ~CCParticleSystem() override;

    // Autoreleased; null when the list cannot be loaded.
    static CCParticleSystem* create(const char* plistFile);
    static CCParticleSystem* createWithTotalParticles(unsigned int numberOfParticles);

    bool init();
    bool initWithFile(const char* plistFile);
    bool initWithDictionary(CCDictionary* dictionary);
    bool initWithDictionary(CCDictionary* dictionary, const char* dirname);
    // Refuses 0 and more than kCCParticleMaxTotal (logged).
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    bool addParticle();
    void initParticle(sCCParticle* particle);
    void stopSystem();
    void resetSystem();
    bool isFull();

    // CCParticleSystemQuad's override writes one particle's colour and four corners. Without a
    // batch node it writes slot m_uParticleIdx, so that counter must name the slot for this
    // particle when the call is made.
    virtual void updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition);
    // CCParticleSystemQuad's override uploads all m_uTotalParticles quads to its vertex buffer, so
    // it belongs after every quad of a step has been written.
    virtual void postStep();
    void update(float dt) override;
    virtual void updateWithNoTime();
    virtual void updateBlendFunc();

    // Each of these forwards unchanged to CCNode; no particle state is touched.
    void setScaleX(float scaleX) override { CCNode::setScaleX(scaleX); }
    void setScaleY(float scaleY) override { CCNode::setScaleY(scaleY); }
    void setScale(float scale) override { CCNode::setScale(scale); }
    using CCNode::setScale;
    void setRotation(float rotation) override { CCNode::setRotation(rotation); }

    virtual CCParticleBatchNode* getBatchNode() { return m_pBatchNode; }
    // CCParticleSystemQuad's override moves quad storage between its own arrays and the batch
    // atlas when membership changes.
    virtual void setBatchNode(CCParticleBatchNode* batchNode);
    virtual unsigned int getAtlasIndex() { return m_uAtlasIndex; }
    // Only stores the index; no quads are moved. The quad subclass writes texture coordinates for
    // the run from this index onward.
    virtual void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
    virtual unsigned int getParticleCount() { return m_uParticleCount; }
    virtual float getDuration() { return m_fDuration; }
    virtual void setDuration(float v) { m_fDuration = v; }
    virtual const CCPoint& getSourcePosition() { return m_tSourcePosition; }
    virtual void setSourcePosition(const CCPoint& v) { m_tSourcePosition = v; }
    virtual const CCPoint& getPosVar() { return m_tPosVar; }
    virtual void setPosVar(const CCPoint& v) { m_tPosVar = v; }
    virtual float getLife() { return m_fLife; }
    virtual void setLife(float v) { m_fLife = v; }
    virtual float getLifeVar() { return m_fLifeVar; }
    virtual void setLifeVar(float v) { m_fLifeVar = v; }
    virtual float getAngle() { return m_fAngle; }
    virtual void setAngle(float v) { m_fAngle = v; }
    virtual float getAngleVar() { return m_fAngleVar; }
    virtual void setAngleVar(float v) { m_fAngleVar = v; }
    // The modeA and modeB accessors read and write their block whatever m_nEmitterMode holds.
    virtual const CCPoint& getGravity() { return modeA.gravity; }
    virtual void setGravity(const CCPoint& v) { modeA.gravity = v; }
    virtual float getSpeed() { return modeA.speed; }
    virtual void setSpeed(float v) { modeA.speed = v; }
    virtual float getSpeedVar() { return modeA.speedVar; }
    virtual void setSpeedVar(float v) { modeA.speedVar = v; }
    virtual float getTangentialAccel() { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float v) { modeA.tangentialAccel = v; }
    virtual float getTangentialAccelVar() { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float v) { modeA.tangentialAccelVar = v; }
    virtual float getRadialAccel() { return modeA.radialAccel; }
    virtual void setRadialAccel(float v) { modeA.radialAccel = v; }
    virtual float getRadialAccelVar() { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float v) { modeA.radialAccelVar = v; }
    virtual bool getRotationIsDir() { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool v) { modeA.rotationIsDir = v; }
    virtual float getStartRadius() { return modeB.startRadius; }
    virtual void setStartRadius(float v) { modeB.startRadius = v; }
    virtual float getStartRadiusVar() { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float v) { modeB.startRadiusVar = v; }
    virtual float getEndRadius() { return modeB.endRadius; }
    virtual void setEndRadius(float v) { modeB.endRadius = v; }
    virtual float getEndRadiusVar() { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float v) { modeB.endRadiusVar = v; }
    virtual float getRotatePerSecond() { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float v) { modeB.rotatePerSecond = v; }
    virtual float getRotatePerSecondVar() { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float v) { modeB.rotatePerSecondVar = v; }
    virtual bool isActive() { return m_bIsActive; }
    virtual bool isBlendAdditive();
    virtual void setBlendAdditive(bool additive);
    virtual float getStartSize() { return m_fStartSize; }
    virtual void setStartSize(float v) { m_fStartSize = v; }
    virtual float getStartSizeVar() { return m_fStartSizeVar; }
    virtual void setStartSizeVar(float v) { m_fStartSizeVar = v; }
    virtual float getEndSize() { return m_fEndSize; }
    virtual void setEndSize(float v) { m_fEndSize = v; }
    virtual float getEndSizeVar() { return m_fEndSizeVar; }
    virtual void setEndSizeVar(float v) { m_fEndSizeVar = v; }
    virtual const ccColor4F& getStartColor() { return m_tStartColor; }
    virtual void setStartColor(const ccColor4F& v) { m_tStartColor = v; }
    virtual const ccColor4F& getStartColorVar() { return m_tStartColorVar; }
    virtual void setStartColorVar(const ccColor4F& v) { m_tStartColorVar = v; }
    virtual const ccColor4F& getEndColor() { return m_tEndColor; }
    virtual void setEndColor(const ccColor4F& v) { m_tEndColor = v; }
    virtual const ccColor4F& getEndColorVar() { return m_tEndColorVar; }
    virtual void setEndColorVar(const ccColor4F& v) { m_tEndColorVar = v; }
    virtual float getStartSpin() { return m_fStartSpin; }
    virtual void setStartSpin(float v) { m_fStartSpin = v; }
    virtual float getStartSpinVar() { return m_fStartSpinVar; }
    virtual void setStartSpinVar(float v) { m_fStartSpinVar = v; }
    virtual float getEndSpin() { return m_fEndSpin; }
    virtual void setEndSpin(float v) { m_fEndSpin = v; }
    virtual float getEndSpinVar() { return m_fEndSpinVar; }
    virtual void setEndSpinVar(float v) { m_fEndSpinVar = v; }
    virtual float getEmissionRate() { return m_fEmissionRate; }
    virtual void setEmissionRate(float v) { m_fEmissionRate = v; }
    virtual unsigned int getTotalParticles() { return m_uTotalParticles; }
    // The quad override keeps memory when shrinking within m_uAllocatedParticles, grows with
    // realloc otherwise, and refuses growth while in a batch node.
    virtual void setTotalParticles(unsigned int total);
    virtual bool getOpacityModifyRGB() { return m_bOpacityModifyRGB; }
    virtual void setOpacityModifyRGB(bool v) { m_bOpacityModifyRGB = v; }
    virtual tCCPositionType getPositionType() { return m_ePositionType; }
    virtual void setPositionType(tCCPositionType v) { m_ePositionType = v; }
    virtual bool isAutoRemoveOnFinish() { return m_bIsAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool v) { m_bIsAutoRemoveOnFinish = v; }
    virtual int getEmitterMode() { return m_nEmitterMode; }
    virtual void setEmitterMode(int v) { m_nEmitterMode = v; }

    void setBlendFunc(ccBlendFunc blendFunc) override;
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    CCTexture2D* getTexture() override { return m_pTexture; }
    void setTexture(CCTexture2D* texture) override;

    // The live particle records (for drawing subclasses and tests).
    sCCParticle* getParticles() { return m_pParticles; }
    const std::string& getPlistFile() const { return m_sPlistFile; }

protected:
    // Unschedules the update that initialisation scheduled; answers false.
    bool abandonLoad();

    // Name of the property list the system was loaded from, returned by getPlistFile.
    std::string m_sPlistFile;
    float m_fElapsed;
    struct {
        CCPoint gravity;
        float speed;
        float speedVar;
        float tangentialAccel;
        float tangentialAccelVar;
        float radialAccel;
        float radialAccelVar;
        bool rotationIsDir;
    } modeA;
    struct {
        float startRadius;
        float startRadiusVar;
        float endRadius;
        float endRadiusVar;
        float rotatePerSecond;
        float rotatePerSecondVar;
    } modeB;
    // Array of m_uAllocatedParticles records; the quad subclass grows it with realloc and zeroes
    // every record on growth.
    sCCParticle* m_pParticles;
    float m_fEmitCounter;
    // The quad subclass uses this both as the slot updateQuadWithParticle writes and, in draw, as
    // the number of quads drawn (times 6 indices).
    unsigned int m_uParticleIdx;
    CCParticleBatchNode* m_pBatchNode;
    unsigned int m_uAtlasIndex;
    // Capacity of m_pParticles and of the quad subclass's arrays; m_uTotalParticles is kept at or
    // below it by the quad setTotalParticles.
    unsigned int m_uAllocatedParticles;
    bool m_bIsActive;
    // The quad subclass lowers this to the new total when shrinking, and sets it to 0 after
    // growing.
    unsigned int m_uParticleCount;
    float m_fDuration;
    CCPoint m_tSourcePosition;
    CCPoint m_tPosVar;
    float m_fLife;
    float m_fLifeVar;
    float m_fAngle;
    float m_fAngleVar;
    float m_fStartSize;
    float m_fStartSizeVar;
    float m_fEndSize;
    float m_fEndSizeVar;
    ccColor4F m_tStartColor;
    ccColor4F m_tStartColorVar;
    ccColor4F m_tEndColor;
    ccColor4F m_tEndColorVar;
    float m_fStartSpin;
    float m_fStartSpinVar;
    float m_fEndSpin;
    float m_fEndSpinVar;
    float m_fEmissionRate;
    // Own quads, index data and GPU buffers are sized by this in allocMemory and setupVBO.
    unsigned int m_uTotalParticles;
    CCTexture2D* m_pTexture;
    ccBlendFunc m_tBlendFunc;
    // When true, the quad subclass multiplies red, green and blue by alpha before writing vertex
    // colours.
    bool m_bOpacityModifyRGB;
    tCCPositionType m_ePositionType;
    bool m_bIsAutoRemoveOnFinish;
    int m_nEmitterMode;
};

}  // namespace q2d
