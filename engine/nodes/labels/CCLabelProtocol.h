#pragma once
// The string interface every label shares, so menu items and controls can set text on any of them.

namespace q2d {

class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    // UTF-8 text; a null text counts as empty.
    virtual void setString(const char* text) = 0;
    virtual const char* getString() = 0;
};

}  // namespace q2d
