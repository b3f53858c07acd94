/*
 * Hands a non-empty address to SDL_OpenURL, logging and returning false when it is missing or SDL
 * reports an error.
 */
#include "engine/platform/window/CCOpenURL.h"

#include <SDL.h>

#include "engine/platform/CCCommon.h"

namespace q2d {

bool CCOpenURL(const char* url) {
    if (url == nullptr || *url == '\0') {
        CCLog("open URL: no address");
        return false;
    }
    if (SDL_OpenURL(url) != 0) {
        CCLog("open URL failed: %s", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace q2d
