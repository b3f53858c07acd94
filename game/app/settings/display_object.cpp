/*
 * Answers the screen queries from the engine's director, device and window view at each call, and
 * keeps one DISPLAY_OBJECT for the process, made and initialised on the first get_display.
 */
#include "game/app/settings/display_object.h"

#include "engine/nodes/CCDirector.h"
#include "engine/platform/window/CCDevice.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/templates/pointers.h"

namespace {

AUTO_POINTER<DISPLAY_OBJECT>& display_holder() {
    static AUTO_POINTER<DISPLAY_OBJECT> holder;
    return holder;
}

q2d::CCSize visible_size() {
    // Before the director exists the size is zero, so width and height read 0.
    if (!q2d::CCDirector::sharedDirectorExists()) return q2d::CCSizeZero;
    return q2d::CCDirector::sharedDirector()->getVisibleSize();
}

}  // namespace

// The float size truncates: 1023.9 points gives 1023.
unsigned int DISPLAY_OBJECT::get_width() { return static_cast<unsigned int>(visible_size().width); }

unsigned int DISPLAY_OBJECT::get_height() { return static_cast<unsigned int>(visible_size().height); }

float DISPLAY_OBJECT::get_aspect_ratio() {
    return static_cast<float>(get_width()) / static_cast<float>(get_height());
}

float DISPLAY_OBJECT::get_content_scale() {
    // A scale of 1 before the director exists makes pixel and point conversions pass values
    // through.
    if (!q2d::CCDirector::sharedDirectorExists()) return 1.0f;
    return q2d::CCDirector::sharedDirector()->getContentScaleFactor();
}

bool DISPLAY_OBJECT::is_high_dpi() { return is_high_dpi_value(q2d::CCDevice::getDPI()); }

q2d::CCSize DISPLAY_OBJECT::get_screen_size() { return q2d::CCEGLView::getScreenRect().size; }

DISPLAY_INTERFACE* get_display() {
    AUTO_POINTER<DISPLAY_OBJECT>& holder = display_holder();
    if (holder.get() == nullptr) {
        holder.set(new DISPLAY_OBJECT());
        // Runs once, right after construction.
        holder.get()->initialise();
    }
    return holder.get();
}

unsigned int get_display_width() { return get_display()->get_width(); }

unsigned int get_display_height() { return get_display()->get_height(); }
