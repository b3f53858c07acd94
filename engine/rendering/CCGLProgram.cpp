/*
 * Builds OpenGL programs from two shader sources, puts the built-in uniform block in front of each
 * source, and caches the bytes last sent to each uniform location so unchanged values make no
 * OpenGL call. The calls must come in order: an init method creates the program and compiles the
 * stages, addAttribute binds attributes before link, link deletes the shader objects, and
 * updateUniforms looks up the built-in locations once. Before each draw, use and then
 * setUniformsForBuiltins feed the matrices and, where the program declares them, time and random
 * values. Every setter goes through updateUniformLocation, which shares m_hashForUniforms with
 * init and reset.
 */
#include "engine/rendering/CCGLProgram.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/CCString.h"
#include "engine/base/ccRandom.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

// Passed to OpenGL as the first of two source strings, so every shader sees these declarations and
// must not declare them again.
const char* const ccShaderUniformBlock =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n"
    "\n";

namespace {

// Indexed by the uniform enum, so the order of these names must match it entry for entry.
const char* const kBuiltinUniformNames[CCGLProgram::kCCUniform_MAX] = {
    kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
    kCCUniformSinTime_s, kCCUniformCosTime_s,  kCCUniformRandom01_s,  kCCUniformSampler_s,
};

}  // namespace

// Locations stay 0 until updateUniforms replaces them with looked-up values.
CCGLProgram::CCGLProgram() : m_uProgram(0), m_uVertShader(0), m_uFragShader(0), m_bUsesTime(false) {
    for (int& location : m_uUniforms) {
        location = 0;
    }
}

CCGLProgram::~CCGLProgram() {
    // Shaders of an init that failed before link.
    if (m_uVertShader != 0) {
        ccGL().DeleteShader(m_uVertShader);
    }
    if (m_uFragShader != 0) {
        ccGL().DeleteShader(m_uFragShader);
    }
    if (m_uProgram != 0) {
        // The state-cache deleter is used for the program, not the raw call used for the shaders.
        ccGLDeleteProgram(m_uProgram);
    }
}

bool CCGLProgram::initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray) {
    // A second init starts over rather than leaking the first program.
    if (m_uProgram != 0) {
        // The deleted program's cached uniform bytes are cleared below, so values are sent again
        // to the new program.
        ccGLDeleteProgram(m_uProgram);
    }
    for (unsigned int* shader : {&m_uVertShader, &m_uFragShader}) {
        if (*shader != 0) {
            ccGL().DeleteShader(*shader);
        }
    }
    m_uProgram = ccGL().CreateProgram();
    // The old names were deleted above; zeroing them here keeps the destructor from deleting them
    // again if a compile below fails.
    m_uVertShader = 0;
    m_uFragShader = 0;
    m_hashForUniforms.clear();

    // A null source skips the stage entirely, and a stage that fails to compile keeps its shader
    // id, so the destructor deletes it.
    if (vShaderByteArray != nullptr && !compileShader(&m_uVertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
        CCLog("q2d: ERROR: Failed to compile vertex shader");
        return false;
    }
    if (fShaderByteArray != nullptr && !compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
        CCLog("q2d: ERROR: Failed to compile fragment shader");
        return false;
    }
    if (m_uVertShader != 0) {
        ccGL().AttachShader(m_uProgram, m_uVertShader);
    }
    if (m_uFragShader != 0) {
        ccGL().AttachShader(m_uProgram, m_uFragShader);
    }
    // Success here only means both stages compiled and were attached; link comes later.
    return true;
}

bool CCGLProgram::initWithVertexShaderFilename(const char* vShaderFilename, const char* fShaderFilename) {
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    auto readSource = [fileUtils](const char* name) -> const char* {
        if (name == nullptr) {
            return nullptr;
        }
        const std::string fullPath = fileUtils->fullPathForFilename(name);
        CCString* text = CCString::createWithContentsOfFile(fullPath.c_str());
        // OpenGL copies the text during ShaderSource, so this pointer only has to live until the
        // init call below returns.
        return text != nullptr ? text->getCString() : nullptr;
    };
    const char* vertexSource = readSource(vShaderFilename);
    const char* fragmentSource = readSource(fShaderFilename);
    return initWithVertexShaderByteArray(vertexSource, fragmentSource);
}

bool CCGLProgram::compileShader(unsigned int* shader, unsigned int type, const char* source) {
    if (source == nullptr) {
        return false;
    }
    *shader = ccGL().CreateShader(type);
    // The two strings are joined in order by the compiler; a null length array means both are read
    // up to their terminators.
    const char* sources[2] = {ccShaderUniformBlock, source};
    ccGL().ShaderSource(*shader, 2, sources, nullptr);
    ccGL().CompileShader(*shader);

    int status = 0;
    ccGL().GetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // Any nonzero status returns here; only a zero status goes on to dump the source and the info
    // log.
    if (status != 0) {
        return status == GL_TRUE;
    }

    int length = 0;
    ccGL().GetShaderiv(*shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string text;
    if (length > 0) {
        text.assign(static_cast<size_t>(length), '\0');
        int written = 0;
        ccGL().GetShaderSource(*shader, length, &written, text.data());
        // The reported length counts the terminator: with length 40 and written 39, the text keeps
        // 39 characters; an unusable written count falls back to length minus 1.
        text.resize(static_cast<size_t>(written > 0 && written < length ? written : length - 1));
    }
    CCLog("q2d: ERROR: Failed to compile shader:\n%s", text.c_str());
    // The id was stored in *shader before compiling, which is what lets the log helpers find this
    // shader.
    const char* log = type == GL_VERTEX_SHADER ? vertexShaderLog() : fragmentShaderLog();
    CCLog("q2d: %s", log != nullptr ? log : "");
    return false;
}

void CCGLProgram::addAttribute(const char* attributeName, unsigned int index) {
    // The binding only takes effect at the next link, which is why this must precede link.
    ccGL().BindAttribLocation(m_uProgram, index, attributeName);
}

bool CCGLProgram::link() {
    ccGL().LinkProgram(m_uProgram);
    // A shader still attached is only marked for deletion: the driver would keep its compiled
    // form beside the linked program for as long as the program lives.
    for (unsigned int shader : {m_uVertShader, m_uFragShader}) {
        if (shader != 0) {
            ccGL().DetachShader(m_uProgram, shader);
            ccGL().DeleteShader(shader);
        }
    }
    m_uVertShader = 0;
    m_uFragShader = 0;
    // Returns true whatever the link status was.
    return true;
}

void CCGLProgram::updateUniforms() {
    for (int i = 0; i < kCCUniform_MAX; ++i) {
        // Names the program does not use get -1, which every setter treats as nothing to send.
        m_uUniforms[i] = ccGL().GetUniformLocation(m_uProgram, kBuiltinUniformNames[i]);
    }
    m_bUsesTime = m_uUniforms[kCCUniformTime] != -1 || m_uUniforms[kCCUniformSinTime] != -1 ||
                  m_uUniforms[kCCUniformCosTime] != -1;
    // The program must be current before the sampler uniform below can be set.
    use();
    // Binds the texture sampler to texture unit 0.
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

void CCGLProgram::use() { ccGLUseProgram(m_uProgram); }

int CCGLProgram::getUniformLocationForName(const char* name) {
    if (name == nullptr) {
        return -1;
    }
    return ccGL().GetUniformLocation(m_uProgram, name);
}

bool CCGLProgram::updateUniformLocation(int location, const void* data, unsigned int bytes) {
    // Covers the -1 of an unused uniform, so callers need no check of their own.
    if (location < 0) {
        return false;
    }
    const auto* incoming = static_cast<const unsigned char*>(data);
    auto found = m_hashForUniforms.find(location);
    if (found == m_hashForUniforms.end()) {
        // The first value for a location is always sent.
        m_hashForUniforms.emplace(location, std::vector<unsigned char>(incoming, incoming + bytes));
        return true;
    }
    std::vector<unsigned char>& stored = found->second;
    // A larger value replaces the stored bytes whole; a smaller or equal one is compared only over
    // its own length.
    if (stored.size() < bytes) {
        stored.assign(incoming, incoming + bytes);
        return true;
    }
    // Returns false for zero bytes or bytes identical to the cache, so nothing reaches OpenGL.
    if (bytes == 0 || std::memcmp(stored.data(), incoming, bytes) == 0) {
        return false;
    }
    std::memcpy(stored.data(), incoming, bytes);
    return true;
}

namespace {

// Bytes of count elements of the given size, or 0 when that does not fit the cache's sizes.
unsigned int arrayBytes(unsigned int elementBytes, unsigned int count) {
    // Done in 64 bits so the product cannot wrap: one 4x4 float matrix is 64 bytes, so 3 matrices
    // give 192; a product above 0x7FFFFFFF gives 0.
    const uint64_t bytes = static_cast<uint64_t>(elementBytes) * count;
    return bytes > 0x7FFFFFFFu ? 0u : static_cast<unsigned int>(bytes);
}

}  // namespace

void CCGLProgram::setUniformLocationWith1i(int location, int i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        ccGL().Uniform1i(location, i1);
    }
}

void CCGLProgram::setUniformLocationWith2i(int location, int i1, int i2) {
    const int ints[2] = {i1, i2};
    if (updateUniformLocation(location, ints, sizeof(ints))) {
        ccGL().Uniform2i(location, i1, i2);
    }
}

void CCGLProgram::setUniformLocationWith3i(int location, int i1, int i2, int i3) {
    const int ints[3] = {i1, i2, i3};
    if (updateUniformLocation(location, ints, sizeof(ints))) {
        ccGL().Uniform3i(location, i1, i2, i3);
    }
}

void CCGLProgram::setUniformLocationWith4i(int location, int i1, int i2, int i3, int i4) {
    const int ints[4] = {i1, i2, i3, i4};
    if (updateUniformLocation(location, ints, sizeof(ints))) {
        ccGL().Uniform4i(location, i1, i2, i3, i4);
    }
}

#define Q2D_UNIFORM_ARRAY_SETTER(member, glName, type, components)                                            \
    void CCGLProgram::member(int location, const type* values, unsigned int numberOfArrays) {                 \
        if (values == nullptr) {                                                                              \
            return;                                                                                           \
        }                                                                                                     \
        const unsigned int bytes = arrayBytes(sizeof(type) * (components), numberOfArrays);                  \
        if (updateUniformLocation(location, values, bytes)) {                                                 \
            ccGL().glName(location, static_cast<int>(numberOfArrays), values);                                \
        }                                                                                                     \
    }

Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith1iv, Uniform1iv, int, 1)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith2iv, Uniform2iv, int, 2)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith3iv, Uniform3iv, int, 3)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith4iv, Uniform4iv, int, 4)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith1fv, Uniform1fv, float, 1)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith2fv, Uniform2fv, float, 2)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith3fv, Uniform3fv, float, 3)
Q2D_UNIFORM_ARRAY_SETTER(setUniformLocationWith4fv, Uniform4fv, float, 4)
#undef Q2D_UNIFORM_ARRAY_SETTER

void CCGLProgram::setUniformLocationWith1f(int location, float f1) {
    // As with every setter, the value is cached before the OpenGL call, so a call while another
    // program is current still records it as sent.
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        ccGL().Uniform1f(location, f1);
    }
}

void CCGLProgram::setUniformLocationWith2f(int location, float f1, float f2) {
    const float floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        ccGL().Uniform2f(location, f1, f2);
    }
}

void CCGLProgram::setUniformLocationWith3f(int location, float f1, float f2, float f3) {
    const float floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        ccGL().Uniform3f(location, f1, f2, f3);
    }
}

void CCGLProgram::setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4) {
    const float floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        ccGL().Uniform4f(location, f1, f2, f3, f4);
    }
}

void CCGLProgram::setUniformLocationWithMatrix3fv(int location, const float* matrixArray,
                                                  unsigned int numberOfMatrices) {
    if (matrixArray == nullptr) {
        return;
    }
    if (updateUniformLocation(location, matrixArray, arrayBytes(sizeof(float) * 9, numberOfMatrices))) {
        ccGL().UniformMatrix3fv(location, static_cast<int>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void CCGLProgram::setUniformLocationWithMatrix4fv(int location, const float* matrixArray,
                                                  unsigned int numberOfMatrices) {
    if (matrixArray == nullptr) {
        return;
    }
    if (updateUniformLocation(location, matrixArray, arrayBytes(sizeof(float) * 16, numberOfMatrices))) {
        ccGL().UniformMatrix4fv(location, static_cast<int>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void CCGLProgram::setUniformsForBuiltins() {
    kmMat4 matrixP;
    kmMat4 matrixMV;
    kmMat4 matrixMVP;
    kmGLGetMatrix(KM_GL_PROJECTION, &matrixP);
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrixMV);
    // The product is projection times model-view, taken from the current tops of the kazmath
    // matrix stacks.
    kmMat4Multiply(&matrixMVP, &matrixP, &matrixMV);

    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], matrixP.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);

    if (m_bUsesTime) {
        // Without a director no frame has been drawn yet.
        float time = 0.0f;
        if (CCDirector::sharedDirectorExists()) {
            CCDirector* director = CCDirector::sharedDirector();
            // Seconds derived from frames drawn times the frame interval: 120 frames at 1/60 s
            // gives 2.0.
            time = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
        }
        // With time 2.0, CC_Time is (0.2, 2, 4, 8), CC_SinTime is (0.25, 0.5, 1, sin 2) and
        // CC_CosTime is (0.25, 0.5, 1, cos 2).
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], time / 10.0f, time, time * 2.0f, time * 4.0f);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }

    // Four fresh values are drawn on each call, so this uniform is resent before every draw that
    // uses it.
    if (m_uUniforms[kCCUniformRandom01] != -1) {
        const float x = ccRandom0To1();
        const float y = ccRandom0To1();
        const float z = ccRandom0To1();
        const float w = ccRandom0To1();
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], x, y, z, w);
    }
}

const char* CCGLProgram::logForOpenGLObject(unsigned int object, bool isProgram) {
    int length = 0;
    if (isProgram) {
        ccGL().GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        ccGL().GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // A length below 1 means OpenGL holds no log, reported as null.
    if (length < 1) {
        return nullptr;
    }
    std::string text(static_cast<size_t>(length), '\0');
    int written = 0;
    if (isProgram) {
        ccGL().GetProgramInfoLog(object, length, &written, text.data());
    } else {
        ccGL().GetShaderInfoLog(object, length, &written, text.data());
    }
    text.resize(static_cast<size_t>(written > 0 && written < length ? written : length - 1));
    // The returned pointer belongs to the created CCString, not to the local text.
    return CCString::create(text)->getCString();
}

const char* CCGLProgram::vertexShaderLog() { return logForOpenGLObject(m_uVertShader, false); }

const char* CCGLProgram::fragmentShaderLog() { return logForOpenGLObject(m_uFragShader, false); }

const char* CCGLProgram::programLog() { return logForOpenGLObject(m_uProgram, true); }

const char* CCGLProgram::description() {
    // The object's address is printed as hex beside the three OpenGL ids.
    return CCString::createWithFormat("<CCGLProgram = %08lX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                                      static_cast<int>(m_uProgram), static_cast<int>(m_uVertShader),
                                      static_cast<int>(m_uFragShader))
        ->getCString();
}

void CCGLProgram::reset() {
    // Zeroing the ids without deleting anything keeps the destructor from calling OpenGL on
    // objects of a gone context; clearing the cache makes the next init resend every uniform.
    m_uVertShader = 0;
    m_uFragShader = 0;
    for (int& location : m_uUniforms) {
        location = 0;
    }
    m_uProgram = 0;
    m_hashForUniforms.clear();
}

}  // namespace q2d
