/*
 * Static helpers for controls: making a sprite from a named sprite frame and optionally attaching
 * it, converting colours between RGB and HSV with double components, and taking the bounding union
 * of two rectangles.
 */
#include "engine/extensions/CCControlUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/sprites/CCSprite.h"

namespace q2d {
namespace extension {

CCSprite* CCControlUtils::addSpriteToTargetWithPosAndAnchor(const char* spriteName, CCNode* target, CCPoint pos,
                                                            CCPoint anchor) {
    CCSprite* sprite = CCSprite::createWithSpriteFrameName(spriteName);
    if (sprite == nullptr) return nullptr;
    sprite->setPosition(pos);
    sprite->setAnchorPoint(anchor);
    if (target != nullptr) target->addChild(sprite);
    return sprite;
}

// Value is the largest channel, saturation is delta over max, and hue is in degrees from that
// channel's sector; (1, 0.5, 0) gives v 1, s 1 and h 0.5 * 60 = 30. Black gives s 0 and h -1,
// while a grey has delta 0 and gets the NaN hue 0/0.
HSV CCControlUtils::HSVfromRGB(RGBA in) {
    HSV out;
    const double min = std::min(in.r, std::min(in.g, in.b));
    const double max = std::max(in.r, std::max(in.g, in.b));
    out.v = max;
    const double delta = max - min;
    if (!(max > 0.0)) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    out.s = delta / max;
    if (in.r >= max) {
        out.h = (in.g - in.b) / delta;
    } else if (in.g >= max) {
        out.h = 2.0 + (in.b - in.r) / delta;
    } else {
        out.h = 4.0 + (in.r - in.g) / delta;
    }
    out.h *= 60.0;
    if (out.h < 0.0) out.h += 360.0;
    return out;
}

// Zero saturation returns early; a NaN hue, as HSVfromRGB gives for greys, yields r = g = b = v.
RGBA CCControlUtils::RGBfromHSV(HSV in) {
    RGBA out{0.0, 0.0, 0.0, 1.0};
    if (in.s <= 0.0) {
        if (std::isnan(in.h)) {
            out.r = out.g = out.b = in.v;
        }
        return out;
    }
    // Hue splits into six 60-degree sectors, with i the sector and f the fraction through it; h
    // 30, s 1, v 1 gives i 0, f 0.5, t 0.5 and p 0, so (1, 0.5, 0).
    double hh = in.h >= 360.0 ? 0.0 : in.h;
    hh /= 60.0;
    const long i = long(hh);
    const double f = hh - double(i);
    const double p = in.v * (1.0 - in.s);
    const double q = in.v * (1.0 - in.s * f);
    const double t = in.v * (1.0 - in.s * (1.0 - f));
    switch (i) {
        case 0: out.r = in.v; out.g = t; out.b = p; break;
        case 1: out.r = q; out.g = in.v; out.b = p; break;
        case 2: out.r = p; out.g = in.v; out.b = t; break;
        case 3: out.r = p; out.g = q; out.b = in.v; break;
        case 4: out.r = t; out.g = p; out.b = in.v; break;
        default: out.r = in.v; out.g = p; out.b = q; break;
    }
    return out;
}

// The smallest rectangle holding both; a zero-size rectangle still counts through its position.
CCRect CCControlUtils::CCRectUnion(const CCRect& a, const CCRect& b) {
    const float x1 = std::min(a.getMinX(), b.getMinX());
    const float y1 = std::min(a.getMinY(), b.getMinY());
    const float x2 = std::max(a.getMaxX(), b.getMaxX());
    const float y2 = std::max(a.getMaxY(), b.getMaxY());
    return CCRect(x1, y1, x2 - x1, y2 - y1);
}

}  // namespace extension
}  // namespace q2d
