#pragma once
// SDL2 events as the platform layer's own events.
#include <SDL2/SDL_events.h>

#include "engine/platform/window/CCPlatformEvent.h"

namespace q2d {

// What the translation needs to know about the window.
struct CCSDLEventContext {
    // The window's id; events for other windows are dropped. 0 accepts every window.
    uint32_t windowId = 0;
    // The inside of the window in pixels, to place fingers (SDL gives them from 0 to 1).
    int windowWidth = 0;
    int windowHeight = 0;
};

// Fills `out` and answers true, or answers false for an event that belongs to another window.
bool ccTranslateSDLEvent(const SDL_Event& in, const CCSDLEventContext& context, CCPlatformEvent* out);

// SDL's modifier bits as kPlatformMod... bits.
unsigned ccPlatformModifiersFromSDL(unsigned sdlModifiers);

}  // namespace q2d
