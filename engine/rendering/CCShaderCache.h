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

    // Created on first call. A standard program is compiled and linked when it is first asked
    // for, or by loadDefaultShaders / loadNextDefaultShader ahead of that: a program costs the GL
    // driver milliseconds, and the first frame needs only one or two of them.
    static CCShaderCache* sharedShaderCache();
    // The next sharedShaderCache builds everything again.
    static void purgeSharedShaderCache();

    // Builds every standard program not built yet.
    void loadDefaultShaders();
    // Builds the first standard program not built yet; false when none is left.
    bool loadNextDefaultShader();
    // Rebuilds those of the first eight standard programs built so far in their existing objects
    // (a new context); the others are built in it when asked for.
    void reloadDefaultShaders();

    // Null for an unknown name. A standard program is built here the first time it is asked for,
    // unless a program of its name was added.
    CCGLProgram* programForKey(const char* key);
    // Retains the program; replaces any program of that name.
    void addProgram(CCGLProgram* program, const char* key);

private:
    bool init();
    void loadDefaultShader(CCGLProgram* program, int type);
    // Builds the standard program of that type into the cache, unless it was built or a program
    // of its name added.
    CCGLProgram* buildDefaultShader(int type);

    CCDictionary* m_pPrograms;
    // Per standard type: built, or a program of its name added, so that it is never built.
    bool m_settled[kCCShaderType_MAX] = {};
};

}  // namespace q2d
