#pragma once
// Immediate drawing of one shape at a time from client memory with the single-colour program,
// for debug and effect drawing. Main thread only, with the GL context current. No blend function
// is set.
#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"

namespace q2d {

class CCPointArray;

void ccDrawInit();
// Releases the program; the next primitive takes it again.
void ccDrawFree();

void ccDrawColor4F(float r, float g, float b, float a);
void ccDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// In points.
void ccPointSize(float pointSize);

void ccDrawPoint(const CCPoint& point);
void ccDrawPoints(const CCPoint* points, unsigned int numberOfPoints);
void ccDrawLine(const CCPoint& origin, const CCPoint& destination);
void ccDrawRect(CCPoint origin, CCPoint destination);
void ccDrawPoly(const CCPoint* vertices, unsigned int numOfVertices, bool closePolygon);
// In the given colour, not the current one.
void ccDrawSolidPoly(const CCPoint* poli, unsigned int numberOfPoints, ccColor4F color);
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);
// Segments of 0 draw nothing.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY);
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void ccDrawQuadBezier(const CCPoint& origin, const CCPoint& control, const CCPoint& destination,
                      unsigned int segments);
void ccDrawCubicBezier(const CCPoint& origin, const CCPoint& control1, const CCPoint& control2,
                       const CCPoint& destination, unsigned int segments);
// An empty or missing point array draws nothing.
void ccDrawCardinalSpline(CCPointArray* config, float tension, unsigned int segments);
void ccDrawCatmullRom(CCPointArray* points, unsigned int segments);

// The vertices the circle and curve functions draw, for tests.
std::vector<CCPoint> ccCircleVertices(const CCPoint& center, float radius, float angle, unsigned int segments,
                                      bool drawLineToCenter, float scaleX, float scaleY);
std::vector<CCPoint> ccCardinalSplineVertices(CCPointArray* config, float tension, unsigned int segments);

// Installs the draw primitives' entry of the director's cache purges.
void ccInstallDrawSeams();

}  // namespace q2d
