/*
 * Draws points, lines, polygons and curves straight from client memory with one uniform colour.
 * Each call turns its points into a flat array of float pairs, makes sure the shared program is
 * set up, sets the colour uniform (and the point size for points), and draws with no array buffer
 * bound. The shared state holds the program, its uniform locations, and the current colour and
 * point size. The colour and point-size setters affect only later calls. ccDrawFree releases the
 * program and clears the ready flag, so the next draw fetches it again. ccInstallDrawSeams
 * registers that release as the purge hook. Curves are sampled into points and drawn as line
 * strips.
 */
#include "engine/nodes/draw/CCDrawingPrimitives.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "engine/actions/CCActionCatmullRom.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

struct PrimitivesState {
    CCGLProgram* shader = nullptr;
    int colorLocation = -1;
    int pointSizeLocation = -1;
    ccColor4F color{1.0f, 1.0f, 1.0f, 1.0f};
    float pointSize = 1.0f;
    bool initialized = false;
};

PrimitivesState& state() {
    // A function-local static, created on first use and kept for the life of the program.
    static PrimitivesState s_state;
    return s_state;
}

void lazyInit() {
    PrimitivesState& s = state();
    if (s.initialized) {
        return;
    }
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    s.shader = cache != nullptr ? cache->programForKey(kCCShader_Position_uColor) : nullptr;
    // When no program is found, the state stays uninitialised, so every later draw tries the
    // lookup again.
    if (s.shader == nullptr) {
        return;
    }
    // This retain is balanced by the release in ccDrawFree.
    s.shader->retain();
    s.colorLocation = ccGL().GetUniformLocation(s.shader->getProgram(), "u_color");
    s.pointSizeLocation = ccGL().GetUniformLocation(s.shader->getProgram(), "u_pointSize");
    s.initialized = true;
}

// Program, uniforms and the position attribute from client memory; false without a program.
bool prepare(const ccColor4F& color, bool points) {
    lazyInit();
    PrimitivesState& s = state();
    if (s.shader == nullptr) {
        return false;
    }
    s.shader->use();
    s.shader->setUniformsForBuiltins();
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    s.shader->setUniformLocationWith4fv(s.colorLocation, rgba, 1);
    // The point-size uniform is set only for GL_POINTS draws.
    if (points) {
        s.shader->setUniformLocationWith1f(s.pointSizeLocation, s.pointSize);
    }
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    // Unbinds any array buffer so that the attribute pointer set next is read as a client memory
    // address.
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void drawVertices(unsigned int mode, const std::vector<float>& xy, const ccColor4F& color) {
    // An empty list, such as zero points or zero segments, draws nothing and leaves the GL state
    // untouched.
    if (xy.empty() || !prepare(color, mode == GL_POINTS)) {
        return;
    }
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, xy.data());
    // The vertex count is half the number of floats: a line's four floats make two vertices.
    ccGL().DrawArrays(mode, 0, static_cast<int>(xy.size() / 2));
    ++g_uNumberOfDraws;
}

std::vector<float> flatten(const CCPoint* points, unsigned int count) {
    std::vector<float> xy;
    xy.reserve(count * 2);
    for (unsigned int i = 0; i < count; ++i) {
        xy.push_back(points[i].x);
        xy.push_back(points[i].y);
    }
    return xy;
}

std::vector<float> flatten(const std::vector<CCPoint>& points) { return flatten(points.data(), points.size()); }

}  // namespace

void ccDrawInit() { lazyInit(); }

void ccDrawFree() {
    PrimitivesState& s = state();
    if (s.shader != nullptr) {
        s.shader->release();
    }
    s.shader = nullptr;
    s.initialized = false;
}

void ccDrawColor4F(float r, float g, float b, float a) { state().color = ccColor4F{r, g, b, a}; }

void ccDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Maps each byte onto 0 to 1: 255 gives 1.0 and 128 gives about 0.502.
    state().color = ccColor4F{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void ccPointSize(float pointSize) {
    // Point size is given in points and stored in pixels: size 4 at a content scale of 2 becomes
    // 8. Without a director the scale is 1.
    const float scale =
        CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
    state().pointSize = pointSize * scale;
}

void ccDrawPoint(const CCPoint& point) { drawVertices(GL_POINTS, {point.x, point.y}, state().color); }

void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints) {
    if (points == nullptr) return;
    drawVertices(GL_POINTS, flatten(points, numberOfPoints), state().color);
}

void ccDrawLine(const CCPoint& origin, const CCPoint& destination) {
    drawVertices(GL_LINES, {origin.x, origin.y, destination.x, destination.y}, state().color);
}

// Draws four separate lines, one draw call each, around the rectangle whose opposite corners are
// origin and destination.
void ccDrawRect(CCPoint origin, CCPoint destination) {
    ccDrawLine(CCPoint(origin.x, origin.y), CCPoint(destination.x, origin.y));
    ccDrawLine(CCPoint(destination.x, origin.y), CCPoint(destination.x, destination.y));
    ccDrawLine(CCPoint(destination.x, destination.y), CCPoint(origin.x, destination.y));
    ccDrawLine(CCPoint(origin.x, destination.y), CCPoint(origin.x, origin.y));
}

void ccDrawPoly(const CCPoint* vertices, unsigned int numOfVertices, bool closePolygon) {
    if (vertices == nullptr) return;
    drawVertices(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, flatten(vertices, numOfVertices), state().color);
}

void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color) {
    if (poli == nullptr) return;
    // Drawn as a triangle fan from the first point, so only convex polygons come out correctly.
    // The colour given is used for this draw only, and the shared colour is left unchanged.
    drawVertices(GL_TRIANGLE_FAN, flatten(poli, numberOfPoints), color);
}

void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color) {
    // The corners are listed in order around the rectangle, so the fan covers it with two
    // triangles.
    const CCPoint vertices[4] = {origin, CCPoint(destination.x, origin.y), destination,
                                 CCPoint(origin.x, destination.y)};
    ccDrawSolidPoly(vertices, 4, color);
}

std::vector<CCPoint> ccCircleVertices(const CCPoint& center, float radius, float angle, unsigned int segments,
                                      bool drawLineToCenter, float scaleX, float scaleY) {
    std::vector<CCPoint> vertices;
    if (segments == 0) {
        return vertices;
    }
    // Divides a full turn into equal steps. The loop produces segments + 1 points, the last one
    // landing on the first. With 4 segments and angle 0, the steps are 0, π/2, π, 3π/2 and 2π. The
    // scale factors stretch the circle into an ellipse, and drawLineToCenter appends the centre,
    // so the strip ends with a radius.
    const float coef = 6.2831855f / static_cast<float>(segments);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float rads = static_cast<float>(i) * coef;
        vertices.emplace_back(radius * std::cos(rads + angle) * scaleX + center.x,
                              radius * std::sin(rads + angle) * scaleY + center.y);
    }
    if (drawLineToCenter) {
        vertices.push_back(center);
    }
    return vertices;
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY) {
    drawVertices(GL_LINE_STRIP,
                 flatten(ccCircleVertices(center, radius, angle, segments, drawLineToCenter, scaleX, scaleY)),
                 state().color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
    ccDrawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination,
                      unsigned int segments) {
    // Zero segments would divide by zero in the step, so nothing is drawn.
    if (segments == 0) return;
    std::vector<CCPoint> vertices;
    float t = 0.0f;
    // Samples t = 0, 1/segments, … up to (segments-1)/segments, then appends destination exactly
    // so that float drift in t cannot miss the end. With 2 segments this gives three points:
    // origin, the midpoint of the curve and destination.
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // The quadratic Bernstein form: (1-t)² origin + 2(1-t)t control + t² destination.
        vertices.emplace_back(u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x,
                              u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    vertices.push_back(destination);
    drawVertices(GL_LINE_STRIP, flatten(vertices), state().color);
}

void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned int segments) {
    if (segments == 0) return;
    std::vector<CCPoint> vertices;
    float t = 0.0f;
    for (unsigned int i = 0; i < segments; ++i) {
        const float u = 1.0f - t;
        // The cubic Bernstein form, with the weights (1-t)³, 3(1-t)²t, 3(1-t)t² and t³.
        vertices.emplace_back(
            u * u * u * origin.x + 3.0f * u * u * t * control1.x + 3.0f * u * t * t * control2.x + t * t * t * destination.x,
            u * u * u * origin.y + 3.0f * u * u * t * control1.y + 3.0f * u * t * t * control2.y + t * t * t * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    vertices.push_back(destination);
    drawVertices(GL_LINE_STRIP, flatten(vertices), state().color);
}

std::vector<CCPoint> ccCardinalSplineVertices(CCPointArray* config, float tension, unsigned int segments) {
    std::vector<CCPoint> vertices;
    if (config == nullptr || config->count() == 0 || segments == 0) {
        return vertices;
    }
    // Each control point owns an equal share of 0 to 1. With 4 points, deltaT is 0.25, and dt =
    // 0.6 gives p = 2 and lt = (0.6 - 0.5) / 0.25 = 0.4.
    const float deltaT = 1.0f / static_cast<float>(config->count());
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        unsigned int p;
        float lt;
        // dt = 1 would give p = count. It is pinned to the last point with lt = 1 instead.
        if (dt == 1.0f) {
            p = config->count() - 1;
            lt = 1.0f;
        } else {
            p = static_cast<unsigned int>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        // The index is unsigned: the point before the first wraps to the last.
        vertices.push_back(ccCardinalSplineAt(config->getControlPointAtIndex(p - 1), config->getControlPointAtIndex(p),
                                              config->getControlPointAtIndex(p + 1),
                                              config->getControlPointAtIndex(p + 2), tension, lt));
    }
    return vertices;
}

void ccDrawCardinalSpline(CCPointArray* config, float tension, unsigned int segments) {
    drawVertices(GL_LINE_STRIP, flatten(ccCardinalSplineVertices(config, tension, segments)), state().color);
}

// Catmull-Rom is drawn as a cardinal spline with tension 0.5.
void ccDrawCatmullRom(CCPointArray* points, unsigned int segments) { ccDrawCardinalSpline(points, 0.5f, segments); }

// Registers ccDrawFree as the draw-primitives purge, so the program reference is dropped whenever
// the engine purges.
void ccInstallDrawSeams() { ccEngineSeams().purges.drawPrimitives = [] { ccDrawFree(); }; }

}  // namespace q2d
