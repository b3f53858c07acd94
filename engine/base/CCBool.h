#pragma once
// An engine object boxing a boolean (no copy support).
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCBool : public CCObject {
public:
    explicit CCBool(bool v) : m_value(v) {}
    bool getValue() const { return m_value; }

    static CCBool* create(bool v) {
        CCBool* object = new CCBool(v);
        object->autorelease();
        return object;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    bool m_value;
};

}  // namespace q2d
