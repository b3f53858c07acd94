#pragma once
// What the game's code asks about the screen, answered from the engine at the time of the call.
#include "engine/base/CCGeometry.h"

class DISPLAY_INTERFACE {
public:
    virtual ~DISPLAY_INTERFACE() = default;
    virtual void initialise() = 0;
    // The director's visible size in points, truncated.
    virtual unsigned int get_width() = 0;
    virtual unsigned int get_height() = 0;
    virtual float get_aspect_ratio() = 0;
    virtual float get_frame_rate() = 0;
    virtual float get_frame_time() = 0;
    virtual float pixels_to_points(float value) = 0;
    virtual float points_to_pixels(float value) = 0;
    virtual float get_content_scale() = 0;
    virtual float get_inverse_content_scale() = 0;
    virtual bool is_retina() = 0;
    // 250 DPI or more.
    virtual bool is_high_dpi() = 0;
    // The monitor that shows the window (the first one before the window exists).
    virtual q2d::CCSize get_screen_size() = 0;
};

class DISPLAY_OBJECT_BASE : public virtual DISPLAY_INTERFACE {};

class DISPLAY_OBJECT : public DISPLAY_OBJECT_BASE, public virtual DISPLAY_INTERFACE {
public:
    void initialise() override {}
    unsigned int get_width() override;
    unsigned int get_height() override;
    float get_aspect_ratio() override;
    float get_frame_rate() override { return 60.0f; }
    float get_frame_time() override { return 1.0f / get_frame_rate(); }
    float pixels_to_points(float value) override { return value / get_content_scale(); }
    float points_to_pixels(float value) override { return value * get_content_scale(); }
    float get_content_scale() override;
    float get_inverse_content_scale() override { return 1.0f / get_content_scale(); }
    bool is_retina() override { return get_content_scale() > 1.0f; }
    bool is_high_dpi() override;
    q2d::CCSize get_screen_size() override;

    static bool is_high_dpi_value(int dpi) { return dpi >= 250; }
};

// The process-wide display object, made on first use.
DISPLAY_INTERFACE* get_display();
unsigned int get_display_width();
unsigned int get_display_height();
