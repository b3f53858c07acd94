#pragma once
// What nodes that draw from one texture share: the texture and the blending.
#include "engine/nodes/CCProtocols.h"

namespace q2d {

class CCTexture2D;

class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* getTexture() = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};

}  // namespace q2d
