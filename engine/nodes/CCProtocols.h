/*
 * Declares two abstract interfaces with no data and no code of their own. Every member is pure
 * virtual except the defaulted virtual destructors, so a concrete class must implement every
 * method it inherits. Deleting an object through either interface pointer reaches the derived
 * destructor. The colour interface keeps a node's own colour and opacity apart from the displayed
 * values, which take the parent's colour and opacity as input.
 */
#pragma once
// Interfaces that nodes of different kinds share: colour and opacity, and blending.
#include <cstdint>

#include "engine/base/ccTypes.h"

namespace q2d {

class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual void setColor(const ccColor3B& color) = 0;
    virtual const ccColor3B& getColor() = 0;
    virtual const ccColor3B& getDisplayedColor() = 0;
    virtual uint8_t getDisplayedOpacity() = 0;
    virtual uint8_t getOpacity() = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() = 0;
    virtual bool isCascadeColorEnabled() = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    virtual void updateDisplayedColor(const ccColor3B& parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;
};

class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc() = 0;
};

}  // namespace q2d
