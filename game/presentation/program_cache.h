#pragma once
// Linked GL programs made ahead: the loading scene builds the table's programs in its frames, and
// the renderer made next takes them over instead of paying for the GL driver's compile and link in
// the table's first frame. Programs are keyed by their sources and attribute bindings, so one made
// for other settings is simply never taken. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "engine/rendering/CCGLProgram.h"

struct PROGRAM_SOURCES {
    std::string vertex;
    std::string fragment;
    std::vector<std::pair<std::string, unsigned>> attributes;
};

// A linked program of these sources with the built-in uniforms looked up, the caller holding one
// reference: one made ahead when there is one, else made now. Null when it does not build (logged
// by the engine; the caller says what it lacks).
q2d::CCGLProgram* program_cache_take(const PROGRAM_SOURCES& sources);
// Makes one ahead unless one of these sources is already waiting. False when it does not build.
bool program_cache_build_ahead(const PROGRAM_SOURCES& sources);
// Releases the programs nobody took (the renderer they were made for exists by then).
void program_cache_drop_unclaimed();
// How many programs have been compiled and linked, ahead or not.
unsigned program_cache_build_count();
unsigned program_cache_waiting_count();
