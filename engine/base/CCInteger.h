#pragma once
// An engine object boxing an integer (no copy support).
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCInteger : public CCObject {
public:
    explicit CCInteger(int v) : m_value(v) {}
    int getValue() const { return m_value; }

    static CCInteger* create(int v) {
        CCInteger* object = new CCInteger(v);
        object->autorelease();
        return object;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    int m_value;
};

}  // namespace q2d
