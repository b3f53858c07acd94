#pragma once
// The CPU renderer: rays from the table camera through every pixel of a view's picture into the
// scene, shaded once per light so that each light's picture can be added up at play time. The
// results are linear RGB in floats; pixels of a rectangle run left to right, rows top first.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tableart/progress.h"
#include "tools/tableart/scene.h"

namespace tableart {

struct VIEW {
    int index;
    const char* name;
    VEC3 eye, target;  // metres
    double fov_degrees;
    double aspect;             // the camera's aspect value: picture width / camera screen height
    double height_multiplier;  // camera screen height / picture height
    double lights_aspect;      // the playfield lights images' width / height
    bool backbox;              // the view shows the backbox and its display
};
// Views 1 to 5 (view 0 has no camera of its own).
const VIEW* find_view(int index);
const VIEW* find_view(const std::string& name);
// The picture of a view at a height: width = round(aspect x height x multiplier).
void picture_size(const VIEW& view, int height, int* width, int* screen_height);

struct IMAGE {
    int width = 0, height = 0;
    std::vector<COLOUR> pixels;
    IMAGE() = default;
    IMAGE(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {}
    COLOUR& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    const COLOUR& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// A light's picture: its rectangle on the table picture and the light it adds there.
struct LIGHT_IMAGE {
    int left = 0, top = 0;
    IMAGE image;
    IMAGE insert_only;  // lamps: only the lens and its nearest spill (the small lights)
};

enum LIGHT_KIND { LIGHT_AMBIENT = 0, LIGHT_GI = 1, LIGHT_DMD = 2, LIGHT_BACKBOX = 3, LIGHT_LAMP = 4, LIGHT_FLASHER = 5 };

struct VIEW_RENDER {
    int width = 0, height = 0, screen_height = 0;
    std::array<IMAGE, 4> groups;  // ambient, GI, DMD, backbox over the whole picture
    std::array<LIGHT_IMAGE, 85> lamps;
    std::array<LIGHT_IMAGE, 8> flashers;
    std::vector<float> depth;  // metres from the eye, per pixel
    float depth_min = 0, depth_max = 1;
};

// A rectangle of a view's picture, in pixels from its top left.
struct PICTURE_RECT {
    int left = 0, top = 0, width = 0, height = 0;
};

struct RENDER_OPTIONS {
    int height = 1080;
    int supersample = 2;  // samples a pixel along each axis
    int threads = 2;
    WORK_METER* meter = nullptr;  // told each row's work, when set
};

// The time of a unit of each kind of work against one sample of the table's picture (measured
// with two threads at 1080 lines): how the drawing weighs its steps on the work meter.
constexpr double WORK_PICTURE_SAMPLE = 1.0;
constexpr double WORK_FLIPPER_SAMPLE_FRAME = 0.35;  // a flipper's sample, for one frame
constexpr double WORK_PART_SAMPLE_FRAME = 0.15;     // a moving part's sample, for one frame
constexpr double WORK_IN_TABLE_SAMPLE_FRAME = 1.5;  // a sample of the table with a part's frame in it
constexpr double WORK_SHADOW_SAMPLE_FRAME = 0.3;    // a flipper's shadow sample, for one frame
constexpr double WORK_LIGHT_MAP_TEXEL = 2.5;        // a texel of the scene's light maps
constexpr double WORK_ARTWORK_READ = 1e4;           // the layout and the artwork read, whole
constexpr double WORK_ARTWORK_PAINTED = 8e5;        // the artwork painted, whole
constexpr double WORK_SCENE_BUILT = 1.35e6;         // the scene built, whole

// Works out the scene's light maps (shadows of the GI bulbs and the flashers, openness); its work
// is WIDTH_PX x HEIGHT_PX light-map texels.
void prepare_lighting(SCENE& scene, int threads, WORK_METER* meter = nullptr);

// Sets the table camera for a view and a picture size (as the renderer will).
void set_view_camera(const VIEW& view, int width, int screen_height);

// Renders the static table of a view.
void render_view(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, VIEW_RENDER& out);

// One flipper frame: its rectangle on the picture (shared by the frames), and per light its
// premultiplied colour and coverage. Lights: 0 ambient, 1 GI, 2 DMD, 3 backbox, then the lamps and
// flashers given.
struct FLIPPER_FRAMES {
    int left = 0, top = 0, width = 0, height = 0;
    // [light][frame] images; alpha (coverage) per frame.
    std::vector<std::vector<IMAGE>> lights;
    std::vector<std::vector<float>> coverage;  // [frame][pixel]
    std::vector<std::vector<float>> depth;     // [frame][pixel]: metres from the eye, 1e30 where uncovered
};
// Puts into a view's depth image what an object covers in every one of its frames, so that a ball
// behind it is hidden whatever frame shows.
void add_object_depth(const FLIPPER_FRAMES& frames, VIEW_RENDER& view);
struct LIGHT_REF {
    int kind;  // LIGHT_KIND
    int index;
};
// The rectangle a flipper's bat sweeps in a view's picture of that height (every frame's picture
// is cut to it), and the one every frame of a moving part stays in.
PICTURE_RECT flipper_rectangle(const VIEW& view, int height, int flipper);
PICTURE_RECT part_rectangle(const VIEW& view, int height, const MOVING_PART& part);

void render_flipper(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, int flipper,
                    const std::vector<LIGHT_REF>& lights, const std::vector<double>& strokes, FLIPPER_FRAMES& out);

// A flipper's shadow on the playfield around it, per frame, in the ambient light (the sky it hides)
// and in the GI (the bulbs it stands in front of): what it takes from the table's picture there,
// as negative light; nothing where the bat itself covers the table. Over the bat's rectangle grown
// on every side.
struct SHADOW_FRAMES {
    int left = 0, top = 0, width = 0, height = 0;
    std::array<std::vector<IMAGE>, 2> groups;  // [ambient, GI][frame]
    // Each group's light over the rectangle where nothing moves, which the changes are made to
    // (the low-dynamic-range pictures hold the light before and after, not the signed change).
    std::array<IMAGE, 2> before;
};
void render_flipper_shadows(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, int flipper,
                            const std::vector<double>& strokes, const VIEW_RENDER& table, const FLIPPER_FRAMES& bat,
                            SHADOW_FRAMES& out);

// A moving part's frames, as a flipper's (lights as for render_flipper).
void render_moving_part(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, const MOVING_PART& part,
                        const std::vector<LIGHT_REF>& lights, FLIPPER_FRAMES& out);

// A part that the game draws only through its lights' companions in a view, since the part itself
// stands in the table there: what each frame changes in the table's picture, in the ambient light
// and in the GI, over the part's rectangle (`frames`, from render_moving_part). The whole scene is
// traced with the frame in place of the part, so whatever stands in front of it (a clear ramp, a
// wire) stays in front; frame 0 is the table's own and changes nothing.
void render_part_in_table(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, const MOVING_PART& part,
                          const FLIPPER_FRAMES& frames, SHADOW_FRAMES& out);

// Environment cube faces seen from the playfield's middle at ball height (+X, -X, +Y, -Y, +Z, -Z),
// per light group, size x size each, rows top first in the GL cube-map convention.
void render_environment(const SCENE& scene, int size, int group, std::array<IMAGE, 6>& faces);

// Where a ray (origin o, direction d, pixels) inside a grid cell (centre ccx, ccy, between t_in
// and t_out) first meets a slab there, minding the slab's outline: t, and whether it meets a side
// (edge: the outline's side) or the top. False when it misses.
bool slab_span(const SLAB& s, VEC3 o, VEC3 d, double ccx, double ccy, double t_in, double t_out, double& t, bool& side,
               bool& edge);

// Where a ray (o, d of unit length) first meets a wire's round body or rounded ends, if after the
// origin and before t_max: t. False when it misses.
bool wire_span(const WIRE& w, VEC3 o, VEC3 d, double t_max, double& t);

// How much of a point (polar: r, angle a in radians) a five-pointed star covers, its points at
// radius `outer` (one towards +y), its notches at `inner`, edges softened over `soft`.
double star_coverage(double r, double a, double outer, double inner, double soft);

// Streaks across a brushed surface, from coordinates across and along its brushing (px): about
// 0.5, within 0..1. Each octave shows only where its streaks span more than 1.5 pixels of the
// picture (fully from 3; `per_pixel`: how far `across` moves over one pixel, 0 for no limit), so
// finer ones fade to their mean instead of flickering.
double brushing(double across, double along, double per_pixel);

// Where a world point lands on the picture (pixels from the top-left); false when behind the eye.
bool project_to_picture(const VIEW& view, int width, int height, int screen_height, VEC3 world, double* px, double* py);

}  // namespace tableart
