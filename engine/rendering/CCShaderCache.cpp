/*
 * Keeps a name-to-program dictionary of GL programs and builds the standard ones from the fixed
 * table kStandardPrograms, whose rows line up with the type numbers. programForKey returns a
 * dictionary hit first and otherwise builds the standard program of that name; loadDefaultShaders
 * and loadNextDefaultShader build the rest ahead of demand. m_settled records, per type, that a
 * program was built or added under its name, so buildDefaultShader builds each type at most once
 * per cache. reloadDefaultShaders recompiles settled programs into their existing objects. The
 * single shared instance comes from sharedShaderCache and goes away with purgeSharedShaderCache.
 */
#include "engine/rendering/CCShaderCache.h"

#include <string>

#include "engine/base/CCDictionary.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/ccGLStateCache.h"
#include "engine/rendering/ccShaders.h"

namespace q2d {

namespace {

// Null before the first sharedShaderCache call and again after purgeSharedShaderCache.
CCShaderCache* s_pSharedShaderCache = nullptr;

// Ties a shader attribute name to a fixed vertex attribute slot before linking, so every standard
// program reads position, color and texture coordinates from the same slots.
struct AttributeBinding {
    const char* name;
    unsigned int index;
};

struct StandardProgram {
    const char* name;
    const char* const* vertexSource;
    const char* const* fragmentSource;
    // Only the first attributeCount entries are bound; any entries after them stay zeroed.
    AttributeBinding attributes[3];
    int attributeCount;
};

constexpr AttributeBinding kPosition{kCCAttributeNamePosition, kCCVertexAttrib_Position};
constexpr AttributeBinding kColor{kCCAttributeNameColor, kCCVertexAttrib_Color};
constexpr AttributeBinding kTexCoord{kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords};

// Indexed by the type number. The sources are named through their variables, which are set
// before any program is built.
const StandardProgram kStandardPrograms[CCShaderCache::kCCShaderType_MAX] = {
    {kCCShader_PositionTextureColor, &ccPositionTextureColor_vert, &ccPositionTextureColor_frag,
     {kPosition, kColor, kTexCoord}, 3},
    {kCCShader_PositionTextureColorAlphaTest, &ccPositionTextureColor_vert, &ccPositionTextureColorAlphaTest_frag,
     {kPosition, kColor, kTexCoord}, 3},
    {kCCShader_PositionColor, &ccPositionColor_vert, &ccPositionColor_frag, {kPosition, kColor}, 2},
    {kCCShader_PositionTexture, &ccPositionTexture_vert, &ccPositionTexture_frag, {kPosition, kTexCoord}, 2},
    {kCCShader_PositionTexture_uColor, &ccPositionTexture_uColor_vert, &ccPositionTexture_uColor_frag,
     {kPosition, kTexCoord}, 2},
    {kCCShader_PositionTextureA8Color, &ccPositionTextureA8Color_vert, &ccPositionTextureA8Color_frag,
     {kPosition, kColor, kTexCoord}, 3},
    {kCCShader_Position_uColor, &ccPosition_uColor_vert, &ccPosition_uColor_frag, {kPosition}, 1},
    // Its texture coordinates are named with a lower-case c.
    {kCCShader_PositionLengthTexureColor, &ccPositionColorLengthTexture_vert, &ccPositionColorLengthTexture_frag,
     {kPosition, {"a_texcoord", kCCVertexAttrib_TexCoords}, kColor}, 3},
    {kCCShader_ControlSwitch, &ccPositionTextureColor_vert, &ccExSwitchMask_frag, {kPosition, kColor, kTexCoord}, 3},
};

}  // namespace

CCShaderCache::CCShaderCache() : m_pPrograms(nullptr) {}

CCShaderCache::~CCShaderCache() {
    if (m_pPrograms != nullptr) {
        m_pPrograms->release();
    }
}

// If init fails, the new cache is released and null returned, so the next call tries again; as
// shown, init always succeeds.
CCShaderCache* CCShaderCache::sharedShaderCache() {
    if (s_pSharedShaderCache == nullptr) {
        s_pSharedShaderCache = new CCShaderCache();
        if (!s_pSharedShaderCache->init()) {
            s_pSharedShaderCache->release();
            s_pSharedShaderCache = nullptr;
        }
    }
    return s_pSharedShaderCache;
}

// The static is cleared before release, so a later sharedShaderCache call makes a fresh cache
// instead of returning the released one.
void CCShaderCache::purgeSharedShaderCache() {
    if (s_pSharedShaderCache != nullptr) {
        CCShaderCache* cache = s_pSharedShaderCache;
        s_pSharedShaderCache = nullptr;
        cache->release();
    }
}

bool CCShaderCache::init() {
    m_pPrograms = new CCDictionary();
    return true;
}

// The type is marked settled before building, so a second call for it returns null. The new
// program starts with one reference and the dictionary keeps it through setObject; dropping ours
// leaves the dictionary as its holder, and the returned pointer stays usable while it is there.
CCGLProgram* CCShaderCache::buildDefaultShader(int type) {
    if (m_settled[type]) {
        return nullptr;
    }
    m_settled[type] = true;
    CCGLProgram* program = new CCGLProgram();
    loadDefaultShader(program, type);
    m_pPrograms->setObject(program, kStandardPrograms[type].name);
    program->release();
    return program;
}

void CCShaderCache::loadDefaultShaders() {
    // Each pass settles one more type, so the loop ends after at most kCCShaderType_MAX builds.
    while (loadNextDefaultShader()) {
    }
}

bool CCShaderCache::loadNextDefaultShader() {
    // Scans from type 0 on every call; if the first frame only used type 0, the next call builds
    // type 1.
    for (int type = 0; type < kCCShaderType_MAX; ++type) {
        if (!m_settled[type]) {
            buildDefaultShader(type);
            return true;
        }
    }
    return false;
}

void CCShaderCache::reloadDefaultShaders() {
    // Stops before kCCShaderType_ControlSwitch, so that program is not rebuilt here.
    for (int type = 0; type < kCCShaderType_ControlSwitch; ++type) {
        if (!m_settled[type]) {
            continue;
        }
        auto* program = dynamic_cast<CCGLProgram*>(m_pPrograms->objectForKey(kStandardPrograms[type].name));
        if (program == nullptr) {
            continue;
        }
        // The same object is reset and refilled, so pointers already handed out still point at the
        // rebuilt program.
        program->reset();
        loadDefaultShader(program, type);
    }
}

void CCShaderCache::loadDefaultShader(CCGLProgram* program, int type) {
    if (type < 0 || type >= kCCShaderType_MAX) {
        CCLog("q2d: %s:%d, error shader type", "q2d::CCShaderCache::loadDefaultShader", 304);
        return;
    }
    const StandardProgram& row = kStandardPrograms[type];
    // A program that does not compile is still kept: drawing with it shows nothing.
    program->initWithVertexShaderByteArray(*row.vertexSource, *row.fragmentSource);
    // Attribute locations are bound before link because GL applies them only when linking;
    // uniforms are read after link for the same reason.
    for (int i = 0; i < row.attributeCount; ++i) {
        program->addAttribute(row.attributes[i].name, row.attributes[i].index);
    }
    program->link();
    program->updateUniforms();
}

CCGLProgram* CCShaderCache::programForKey(const char* key) {
    if (key == nullptr || m_pPrograms == nullptr) {
        return nullptr;
    }
    const std::string name(key);
    // A dictionary hit wins, including a program added under a standard name; an entry that is not
    // a CCGLProgram gives null.
    if (CCObject* found = m_pPrograms->objectForKey(name)) {
        return dynamic_cast<CCGLProgram*>(found);
    }
    // Otherwise a standard name is built on first request; if its type is already settled,
    // buildDefaultShader returns null.
    for (int type = 0; type < kCCShaderType_MAX; ++type) {
        if (name == kStandardPrograms[type].name) {
            return buildDefaultShader(type);
        }
    }
    return nullptr;
}

// A null key or program is ignored. Marking the matching type settled keeps programForKey and the
// loaders from building over the added program.
void CCShaderCache::addProgram(CCGLProgram* program, const char* key) {
    if (key == nullptr || program == nullptr) {
        return;
    }
    const std::string name(key);
    // A program added under a standard name stands for it from then on.
    for (int type = 0; type < kCCShaderType_MAX; ++type) {
        if (name == kStandardPrograms[type].name) {
            m_settled[type] = true;
        }
    }
    m_pPrograms->setObject(program, name);
}

}  // namespace q2d
