/*
 * Turns a polyline into a triangle strip of the given width. Each point gets two vertices, half
 * the stroke to either side, stored at indices 2i and 2i+1. A second pass compares each pair with
 * the next one and swaps the next pair when the quad between them would cross itself;
 * ccVertexLineIntersect tests the diagonals for this.
 */
#include "engine/base/CCVertex.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CCPointExtension.h"

namespace q2d {

namespace {
const float kSharpAngle = 1.2217305f;    // 70 degrees
const float kFlatAngle = 2.9670596f;     // 170 degrees

CCPoint perpendicular(const CCPoint& v) { return CCPoint(-v.y, v.x); }
}  // namespace

bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T) {
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) return false;

    // A to the origin, then B onto the positive x axis.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;

    const float distAB = std::sqrt(Bx * Bx + By * By);
    const float theCos = Bx / distAB;
    const float theSin = By / distAB;

    // Rotating C and D by minus the angle of AB puts AB on the positive x axis, so line CD meets
    // AB where its y is zero.
    float newX = Cx * theCos + Cy * theSin;
    Cy = Cy * theCos - Cx * theSin;
    Cx = newX;
    newX = Dx * theCos + Dy * theSin;
    Dy = Dy * theCos - Dx * theSin;
    Dx = newX;

    if (Cy == Dy) return false;

    *T = (Dx + (Cx - Dx) * Dy / (Dy - Cy)) / distAB;
    return true;
}

void ccVertexLineToPolygon(const CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                           unsigned int nuPoints) {
    // From here nuPoints is one past the last index, so points must hold offset + nuPoints entries
    // and vertices twice that.
    nuPoints += offset;
    if (nuPoints <= 1) return;

    stroke *= 0.5f;
    const unsigned int last = nuPoints - 1;

    for (unsigned int i = offset; i < nuPoints; i++) {
        const unsigned int idx = i * 2;
        const CCPoint p1 = points[i];
        CCPoint direction;

        if (i == 0) {
            direction = perpendicular(ccpNormalize(p1 - points[1]));
        } else if (i == last) {
            direction = perpendicular(ccpNormalize(p1 - points[last - 1]));
        } else {
            const CCPoint p0 = points[i - 1];
            const CCPoint p2 = points[i + 1];
            const CCPoint toNext = ccpNormalize(p2 - p1);
            const CCPoint toPrev = ccpNormalize(p0 - p1);
            // angle is the inner angle at p1: near 0 for a sharp turn back, near pi for a straight
            // run.
            const float angle = std::acos(std::clamp(toNext.dot(toPrev), -1.0f, 1.0f));
            const CCPoint middle = ccpNormalize((toNext + toPrev) * 0.5f);
            if (angle < kSharpAngle) {
                direction = perpendicular(middle);
            } else if (angle < kFlatAngle) {
                direction = middle;
            } else {
                direction = perpendicular(ccpNormalize(p2 - p0));
            }
        }
        const CCPoint v = direction * stroke;
        vertices[idx] = ccVertex2F{p1.x + v.x, p1.y + v.y};
        vertices[idx + 1] = ccVertex2F{p1.x - v.x, p1.y - v.y};
    }

    // A pair whose quad with the previous one would cross itself is turned round.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i < last; i++) {
        const unsigned int idx = i * 2;
        const unsigned int idx1 = idx + 2;
        const ccVertex2F p1 = vertices[idx];
        const ccVertex2F p2 = vertices[idx + 1];
        const ccVertex2F p3 = vertices[idx1];
        const ccVertex2F p4 = vertices[idx1 + 1];

        float s = 0.0f;
        bool fixVertex = !ccVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &s);
        // A pair is consistent with the next when diagonal p1-p4 crosses p2-p3 within its own
        // length. Otherwise the next pair is swapped, and the following iteration reads the
        // swapped values.
        if (!fixVertex && (s < 0.0f || s > 1.0f)) fixVertex = true;
        if (fixVertex) {
            vertices[idx1] = p4;
            vertices[idx1 + 1] = p3;
        }
    }
}

}  // namespace q2d
