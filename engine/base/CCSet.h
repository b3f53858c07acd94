#pragma once
// A set of retained objects, ordered by address.
#include <set>

#include "engine/base/CCObject.h"

namespace q2d {

typedef std::set<CCObject*>::const_iterator CCSetIterator;

class CCSet : public CCObject {
public:
    CCSet();
    // Holds the same members, each retained once more.
    CCSet(const CCSet& other);
    ~CCSet() override;

    static CCSet* create();

    // A new set with the same members that the caller owns.
    CCSet* copy();
    CCSet* mutableCopy();

    int count() const { return static_cast<int>(m_set.size()); }
    // A member already present keeps its single entry and its single reference.
    void addObject(CCObject* object);
    void removeObject(CCObject* object);
    void removeAllObjects();
    bool containsObject(CCObject* object) const;
    CCSetIterator begin() const { return m_set.begin(); }
    CCSetIterator end() const { return m_set.end(); }
    // The member with the lowest address, null when empty.
    CCObject* anyObject() const;

    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    CCSet& operator=(const CCSet&) = delete;

    std::set<CCObject*> m_set;
};

}  // namespace q2d
