#pragma once
// An engine object boxing a double-precision number (no copy support).
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCDouble : public CCObject {
public:
    explicit CCDouble(double v) : m_value(v) {}
    double getValue() const { return m_value; }

    static CCDouble* create(double v) {
        CCDouble* object = new CCDouble(v);
        object->autorelease();
        return object;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    double m_value;
};

}  // namespace q2d
