#pragma once
// The singleton that builds the standard shader programs and hands programs out by name.
#include "engine/base/CCObject.h"

namespace q2d {

class CCDictionary;
class CCGLProgram;

class CCShaderCache : public CCObject {
public:
    // Standard program types, in the order they are built.
    enum {
        kCCShaderType_PositionTextureColor,
        kCCShaderType_PositionTextureColorAlphaTest,
        kCCShaderType_PositionColor,
        kCCShaderType_PositionTexture,
        kCCShaderType_PositionTexture_uColor,
        kCCShaderType_PositionTextureA8Color,
        kCCShaderType_Position_uColor,
        kCCShaderType_PositionLengthTexureColor,
        kCCShaderType_ControlSwitch,
        kCCShaderType_MAX,
    };

    CCShaderCache();
    ~CCShaderCache() override;

    // Created with every standard program on first call.
    static CCShaderCache* sharedShaderCache();
    // The next sharedShaderCache builds everything again.
    static void purgeSharedShaderCache();

    void loadDefaultShaders();
    // Rebuilds the first eight standard programs in their existing objects (a new context).
    void reloadDefaultShaders();

    // Null for an unknown name.
    CCGLProgram* programForKey(const char* key);
    // Retains the program; replaces any program of that name.
    void addProgram(CCGLProgram* program, const char* key);

private:
    bool init();
    void loadDefaultShader(CCGLProgram* program, int type);

    CCDictionary* m_pPrograms;
};

}  // namespace q2d
