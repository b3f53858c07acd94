/*
 * Keeps programs built ahead in a map keyed by a string of their sources and attribute bindings.
 * `program_cache_take` removes a waiting program and hands it over, or builds one on the spot;
 * `program_cache_build_ahead` fills the map; `program_cache_drop_unclaimed` releases whatever is
 * left. Every compile and link, on either path, bumps one counter.
 */
#include "game/presentation/program_cache.h"

#include <map>

using namespace q2d;

namespace {

std::map<std::string, CCGLProgram*> s_waiting;
unsigned s_build_count = 0;

// NUL separators keep the parts apart, so vertex "ab" with fragment "c" and vertex "a" with
// fragment "bc" get different keys. Attribute order is part of the key.
std::string key_of(const PROGRAM_SOURCES& sources) {
    std::string key = sources.vertex;
    key += '\0';
    key += sources.fragment;
    for (const auto& [name, index] : sources.attributes) {
        key += '\0';
        key += name;
        key += '=';
        key += std::to_string(index);
    }
    return key;
}

// Attributes are bound before linking because GL applies attribute bindings at link time. A failed
// compile or link releases the half-made program and returns null.
CCGLProgram* build(const PROGRAM_SOURCES& sources) {
    ++s_build_count;
    auto* program = new CCGLProgram();
    bool ok = program->initWithVertexShaderByteArray(sources.vertex.c_str(), sources.fragment.c_str());
    if (ok) {
        for (const auto& [name, index] : sources.attributes) program->addAttribute(name.c_str(), index);
        ok = program->link();
    }
    if (!ok) {
        program->release();
        return nullptr;
    }
    program->updateUniforms();
    return program;
}

}  // namespace

// Erasing the entry passes the map's reference to the caller, so a program made ahead is given out
// once; a second take of the same sources builds a new one.
CCGLProgram* program_cache_take(const PROGRAM_SOURCES& sources) {
    auto found = s_waiting.find(key_of(sources));
    if (found == s_waiting.end()) return build(sources);
    CCGLProgram* program = found->second;
    s_waiting.erase(found);
    return program;
}

bool program_cache_build_ahead(const PROGRAM_SOURCES& sources) {
    std::string key = key_of(sources);
    if (s_waiting.count(key) != 0) return true;
    CCGLProgram* program = build(sources);
    // A failed build stores nothing, so a later take tries to build again.
    if (program == nullptr) return false;
    s_waiting.emplace(std::move(key), program);
    return true;
}

void program_cache_drop_unclaimed() {
    for (auto& [key, program] : s_waiting) program->release();
    s_waiting.clear();
}

unsigned program_cache_build_count() { return s_build_count; }

unsigned program_cache_waiting_count() { return unsigned(s_waiting.size()); }
