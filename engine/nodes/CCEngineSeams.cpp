#include "engine/nodes/CCEngineSeams.h"

namespace q2d {

namespace {
CCEngineSeams& seams() {
    // Never destroyed: engine objects may still reach it while the process exits.
    static auto* s_seams = new CCEngineSeams();
    return *s_seams;
}
CCApplicationHooks* s_pApplicationHooks = nullptr;
}  // namespace

CCEngineSeams& ccEngineSeams() { return seams(); }

void ccResetEngineSeams() { seams() = CCEngineSeams(); }

CCApplicationHooks* CCApplicationHooks::shared() { return s_pApplicationHooks; }

void CCApplicationHooks::setShared(CCApplicationHooks* hooks) { s_pApplicationHooks = hooks; }

}  // namespace q2d
