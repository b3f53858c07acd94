#pragma once
// Helpers the controls share: colour-space conversion, rectangle union, sprites from frames.
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"

namespace q2d {
class CCNode;
class CCSprite;

namespace extension {

// A colour boxed so a dictionary can hold it.
class CCColor3bObject : public CCObject {
public:
    explicit CCColor3bObject(ccColor3B colour) : value(colour) {}
    ccColor3B value;
};

struct RGBA {
    double r, g, b, a;
};

// Hue in degrees [0, 360), -1 for the undefined hue of black; the others 0..1.
struct HSV {
    double h, s, v;
};

class CCControlUtils {
public:
    static CCSprite* addSpriteToTargetWithPosAndAnchor(const char* spriteName, CCNode* target, CCPoint pos,
                                                       CCPoint anchor);
    static HSV HSVfromRGB(RGBA value);
    static RGBA RGBfromHSV(HSV value);
    static CCRect CCRectUnion(const CCRect& rect1, const CCRect& rect2);
};

}  // namespace extension
}  // namespace q2d
