#pragma once
// An engine object boxing a single-precision number (no copy support).
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCFloat : public CCObject {
public:
    explicit CCFloat(float v) : m_value(v) {}
    float getValue() const { return m_value; }

    static CCFloat* create(float v) {
        CCFloat* object = new CCFloat(v);
        object->autorelease();
        return object;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    float m_value;
};

}  // namespace q2d
