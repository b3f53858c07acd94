/*
 * Fills the engine's seam table: the graphics, sprite, draw, label and statistics entries through
 * their own install functions, the GPU-information gatherer directly, then the view and
 * accelerometer entries as captureless lambdas that forward each call to CCEGLView or
 * CCAccelerometer.
 */
#include "engine/platform/window/CCWindowSeams.h"

#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/draw/CCDrawingPrimitives.h"
#include "engine/nodes/labels/CCBMFontConfiguration.h"
#include "engine/nodes/sprites/CCSpriteSeams.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/window/CCAccelerometer.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCGPUInfo.h"
#include "engine/platform/window/CCStatsLabels.h"
#include "engine/rendering/CCGraphicsSeams.h"

namespace q2d {

void ccInstallWindowSeams() {
    // The GL state cache, shader programs and textures behind the director's drawing.
    ccInstallGraphicsSeams();
    ccInstallSpriteSeams();
    ccInstallDrawSeams();
    ccInstallLabelSeams();
    ccEngineSeams().graphics.gatherGPUInfo = &ccGatherGPUInfo;
    ccInstallStatsLabelSeams();

    // Taken by reference so that the assignments below write into the shared table and not into a
    // copy.
    CCViewSeam& view = ccEngineSeams().view;
    view.getDesignResolutionSize = [](CCEGLView* v) { return v->getDesignResolutionSize(); };
    view.getVisibleSize = [](CCEGLView* v) { return v->getVisibleSize(); };
    view.getVisibleOrigin = [](CCEGLView* v) { return v->getVisibleOrigin(); };
    view.setViewPortInPoints = [](CCEGLView* v, float x, float y, float w, float h) { v->setViewPortInPoints(x, y, w, h); };
    view.setTouchDelegate = [](CCEGLView* v, CCTouchDispatcher* dispatcher) { v->setTouchDelegate(dispatcher); };
    view.newFrame = [](CCEGLView* v) { v->newFrame(); };
    view.swapBuffers = [](CCEGLView* v) { v->swapBuffers(); };
    view.end = [](CCEGLView* v) { v->end(); };
    // Deletes the view object itself, so the pointer can't be used after this entry runs; end only
    // forwards to the view's own end.
    view.destroy = [](CCEGLView* v) { delete v; };

    CCAccelerometerSeam& accelerometer = ccEngineSeams().accelerometer;
    // Returns a new accelerometer that stays alive until it is passed to destroy.
    accelerometer.create = []() { return new CCAccelerometer(); };
    accelerometer.destroy = [](CCAccelerometer* a) { delete a; };
    accelerometer.setDelegate = [](CCAccelerometer* a, CCAccelerometerDelegate* delegate) { a->setDelegate(delegate); };
    // The seam takes the interval as a double; the accelerometer receives it narrowed to float.
    accelerometer.setAccelerometerInterval = [](CCAccelerometer* a, double interval) {
        a->setAccelerometerInterval(static_cast<float>(interval));
    };
}

}  // namespace q2d
