#pragma once
// One OpenGL program of a vertex and a fragment shader. Every source gets the block of built-in
// uniforms put in front of it; the built-ins are fed before each draw, and user uniforms reach
// OpenGL only when their value changed since it was last sent. Main thread only.
#include <unordered_map>
#include <vector>

#include "engine/base/CCObject.h"

namespace q2d {

// Attribute names bound to the standard indices.
#define kCCAttributeNameColor "a_color"
#define kCCAttributeNamePosition "a_position"
#define kCCAttributeNameTexCoord "a_texCoord"

// Built-in uniform names.
#define kCCUniformPMatrix_s "CC_PMatrix"
#define kCCUniformMVMatrix_s "CC_MVMatrix"
#define kCCUniformMVPMatrix_s "CC_MVPMatrix"
#define kCCUniformTime_s "CC_Time"
#define kCCUniformSinTime_s "CC_SinTime"
#define kCCUniformCosTime_s "CC_CosTime"
#define kCCUniformRandom01_s "CC_Random01"
#define kCCUniformSampler_s "CC_Texture0"
#define kCCUniformAlphaTestValue "CC_alpha_value"

// Names of the standard programs in the shader cache.
#define kCCShader_PositionTextureColor "ShaderPositionTextureColor"
#define kCCShader_PositionTextureColorAlphaTest "ShaderPositionTextureColorAlphaTest"
#define kCCShader_PositionColor "ShaderPositionColor"
#define kCCShader_PositionTexture "ShaderPositionTexture"
#define kCCShader_PositionTexture_uColor "ShaderPositionTexture_uColor"
#define kCCShader_PositionTextureA8Color "ShaderPositionTextureA8Color"
#define kCCShader_Position_uColor "ShaderPosition_uColor"
#define kCCShader_PositionLengthTexureColor "ShaderPositionLengthTextureColor"
#define kCCShader_ControlSwitch "Shader_ControlSwitch"

// The block put in front of every shader source.
extern const char* const ccShaderUniformBlock;

class CCGLProgram : public CCObject {
public:
    enum {
        kCCUniformPMatrix,
        kCCUniformMVMatrix,
        kCCUniformMVPMatrix,
        kCCUniformTime,
        kCCUniformSinTime,
        kCCUniformCosTime,
        kCCUniformRandom01,
        kCCUniformSampler,
        kCCUniform_MAX,
    };

    CCGLProgram();
    ~CCGLProgram() override;

    // Either source may be null, which leaves that stage out. False after logging when a stage
    // does not compile; the program object then stays until the object goes.
    bool initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray);
    // Files resolved through the search paths; one that cannot be read counts as a null source.
    bool initWithVertexShaderFilename(const char* vShaderFilename, const char* fShaderFilename);

    // Before link.
    void addAttribute(const char* attributeName, unsigned int index);
    // Links and deletes the shader objects. The link status is not checked (see programLog).
    bool link();
    // Looks the built-in uniforms up, once after link.
    void updateUniforms();
    void use();
    unsigned int getProgram() const { return m_uProgram; }
    // Asks OpenGL each time.
    int getUniformLocationForName(const char* name);
    // The location of a built-in uniform (0 before updateUniforms, -1 when unused).
    int getBuiltinUniformLocation(int which) const {
        return which >= 0 && which < kCCUniform_MAX ? m_uUniforms[which] : -1;
    }
    bool usesTime() const { return m_bUsesTime; }

    // Projection, model-view and their product from the matrix stacks; time and random values
    // where the program uses them. After use, before drawing.
    void setUniformsForBuiltins();

    // Each sends the value only when it differs from what was last sent to that location; a
    // location of -1 sends nothing. The program must be current.
    void setUniformLocationWith1i(int location, int i1);
    void setUniformLocationWith2i(int location, int i1, int i2);
    void setUniformLocationWith3i(int location, int i1, int i2, int i3);
    void setUniformLocationWith4i(int location, int i1, int i2, int i3, int i4);
    void setUniformLocationWith1iv(int location, const int* ints, unsigned int numberOfArrays);
    void setUniformLocationWith2iv(int location, const int* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(int location, const int* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(int location, const int* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(int location, float f1);
    void setUniformLocationWith2f(int location, float f1, float f2);
    void setUniformLocationWith3f(int location, float f1, float f2, float f3);
    void setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith1fv(int location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(int location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(int location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(int location, const float* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix3fv(int location, const float* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(int location, const float* matrixArray, unsigned int numberOfMatrices);

    // Info logs; null when OpenGL has none. Valid until the autorelease pool drains.
    const char* vertexShaderLog();
    const char* fragmentShaderLog();
    const char* programLog();
    // "<CCGLProgram = ... | Program = ..., VertexShader = ..., FragmentShader = ...>", autoreleased.
    const char* description();

    // Forgets the OpenGL objects without deleting them (their context is gone).
    void reset();

private:
    bool compileShader(unsigned int* shader, unsigned int type, const char* source);
    // Whether the bytes differ from what was last sent to the location; remembers them.
    bool updateUniformLocation(int location, const void* data, unsigned int bytes);
    const char* logForOpenGLObject(unsigned int object, bool isProgram);

    unsigned int m_uProgram;
    unsigned int m_uVertShader;
    unsigned int m_uFragShader;
    int m_uUniforms[kCCUniform_MAX];
    std::unordered_map<int, std::vector<unsigned char>> m_hashForUniforms;
    bool m_bUsesTime;
};

}  // namespace q2d
