/*
 * Replaces the entries of the shared scroll view host with lambdas that ask the director's GL view
 * on every call. While no view exists, the scissor entries fall back to the previous host entries
 * and the scales to 1.
 */
#include "engine/extensions/window/CCScrollViewWindowHost.h"

#include "engine/extensions/CCScrollView.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/window/CCDevice.h"
#include "engine/platform/window/CCEGLView.h"

namespace q2d {
namespace extension {

namespace {
CCEGLView* view() { return CCDirector::sharedDirector()->getOpenGLView(); }
}  // namespace

void ccInstallScrollViewWindowHost() {
    CCScrollViewHost& host = ccScrollViewHost();
    // The previous entries are copied by value, so the fallbacks keep working after the host is
    // overwritten. A second install would chain the first one in as its fallback.
    const CCScrollViewHost fallback = host;
    host.isScissorEnabled = [fallback] { return view() != nullptr ? view()->isScissorEnabled() : fallback.isScissorEnabled(); };
    host.getScissorRect = [fallback] { return view() != nullptr ? view()->getScissorRect() : fallback.getScissorRect(); };
    host.setScissorInPoints = [fallback](float x, float y, float w, float h) {
        if (view() != nullptr) {
            view()->setScissorInPoints(x, y, w, h);
        } else {
            fallback.setScissorInPoints(x, y, w, h);
        }
    };
    host.viewScaleX = [] { return view() != nullptr ? view()->getScaleX() : 1.0f; };
    host.viewScaleY = [] { return view() != nullptr ? view()->getScaleY() : 1.0f; };
    // The density always comes from the device; it does not depend on the view.
    host.dotsPerInch = [] { return CCDevice::getDPI(); };
}

}  // namespace extension
}  // namespace q2d
