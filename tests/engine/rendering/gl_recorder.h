#pragma once
// A GL table that records every call, by name and scalar arguments, and then answers as the
// headless table does (or as a test's replacement entries in behaviour() do). Installed for the
// life of the object, with a fresh state cache.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace quorvex_test {

struct GLCall {
    std::string name;
    // Integers and floats as they are; pointers as their address; a string argument as 0.
    std::vector<double> args;
    // The first string argument (uniform, attribute names).
    std::string text;

    double arg(size_t i) const { return i < args.size() ? args[i] : -1.0; }
    unsigned u(size_t i) const { return static_cast<unsigned>(arg(i)); }
    int i(size_t i) const { return static_cast<int>(arg(i)); }
};

inline std::vector<GLCall>& recordedGLCalls() {
    static std::vector<GLCall> calls;
    return calls;
}

// Where recorded calls go after being recorded.
inline q2d::ccGLApi& recordedGLBehaviour() {
    static q2d::ccGLApi behaviour = q2d::ccGLHeadlessApi();
    return behaviour;
}

struct GLCallWriter {
    const char* name;

    template <class... Args>
    void operator()(Args... args) const {
        GLCall call;
        call.name = name;
        (add(call, args), ...);
        recordedGLCalls().push_back(std::move(call));
    }

private:
    static void add(GLCall& call, const char* text) {
        if (call.text.empty() && text != nullptr) call.text = text;
        call.args.push_back(0.0);
    }
    template <class T>
    static void add(GLCall& call, T value) {
        if constexpr (std::is_pointer_v<T>) {
            call.args.push_back(static_cast<double>(reinterpret_cast<uintptr_t>(value)));
        } else {
            call.args.push_back(static_cast<double>(value));
        }
    }
};

inline q2d::ccGLApi makeRecordingGLApi() {
    q2d::ccGLApi api;
#define QUORVEX_GL_RECORDING_ENTRY(ret, name, params, args) \
    api.name = [] params -> ret {                            \
        GLCallWriter{#name} args;                            \
        return recordedGLBehaviour().name args;             \
    };
    Q2D_GL_ENTRY_POINTS(QUORVEX_GL_RECORDING_ENTRY)
#undef QUORVEX_GL_RECORDING_ENTRY
    return api;
}

class GLRecorder {
public:
    GLRecorder() : previous_(q2d::ccGL()) {
        recordedGLBehaviour() = q2d::ccGLHeadlessApi();
        q2d::ccGLSetApi(makeRecordingGLApi());
        q2d::ccGLInvalidateStateCache();
        clear();
    }
    ~GLRecorder() {
        q2d::ccGLSetApi(previous_);
        recordedGLBehaviour() = q2d::ccGLHeadlessApi();
        q2d::ccGLInvalidateStateCache();
        clear();
    }
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // Replace entries here to answer differently.
    q2d::ccGLApi& behaviour() { return recordedGLBehaviour(); }

    const std::vector<GLCall>& calls() const { return recordedGLCalls(); }
    std::vector<GLCall> named(const std::string& name) const {
        std::vector<GLCall> out;
        for (const GLCall& call : recordedGLCalls()) {
            if (call.name == name) out.push_back(call);
        }
        return out;
    }
    size_t count(const std::string& name) const { return named(name).size(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const GLCall& call : recordedGLCalls()) out.push_back(call.name);
        return out;
    }
    void clear() { recordedGLCalls().clear(); }

private:
    q2d::ccGLApi previous_;
};

// The GL driver the engine's configuration believes it runs on.
inline void useDriver(const char* version, const char* extensions, int maxTextureSize = 4096) {
    q2d::CCGLDriverInfo info;
    info.version = version;
    info.extensions = extensions;
    info.maxTextureSize = maxTextureSize;
    q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
}

}  // namespace quorvex_test
