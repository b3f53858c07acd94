#pragma once
// Points the scroll view's window entries at the director's GL view, so its clipping follows the
// view's scale and viewport and its drag threshold the display's density. Run at start-up, once
// the view exists.
namespace q2d {
namespace extension {

void ccInstallScrollViewWindowHost();

}  // namespace extension
}  // namespace q2d
