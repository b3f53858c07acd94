#include "engine/platform/window/CCPlatformBackend.h"

#include "engine/platform/window/CCPlatformBackendSDL.h"

namespace q2d {

namespace {
// Never destroyed at exit: engine objects torn down late may still reach it.
CCPlatformBackend* s_pBackend = nullptr;
}  // namespace

CCPlatformBackend* ccPlatformBackend() {
    if (s_pBackend == nullptr) {
        s_pBackend = new CCPlatformBackendSDL();
    }
    return s_pBackend;
}

void ccSetPlatformBackend(std::unique_ptr<CCPlatformBackend> backend) {
    delete s_pBackend;
    s_pBackend = backend.release();
}

bool ccPlatformBackendExists() { return s_pBackend != nullptr; }

}  // namespace q2d
