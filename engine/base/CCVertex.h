#pragma once
// Line strips turned into triangle strips, for ribbons and streaks.
#include "engine/base/CCGeometry.h"

namespace q2d {

typedef struct _ccVertex2F {
    float x;
    float y;
} ccVertex2F;

// Where line CD crosses line AB, as a fraction T of AB. False when either line is a point or
// the lines are parallel.
bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T);

// For the points offset .. offset + nuPoints - 1 writes the pair (p + v, p - v) at vertices
// 2i and 2i + 1, v being half the stroke across the strip; then swaps pairs whose quad with
// the previous pair would cross itself. The pair of point offset - 1 must already be there.
void ccVertexLineToPolygon(const CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                           unsigned int nuPoints);

}  // namespace q2d
