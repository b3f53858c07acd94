/*
 * Keeps a CCArray ordered by ascending object id. Lookup, insertion and removal all go through
 * indexOfSortedObject, a linear scan for the slot that holds an id or should receive it. Changing
 * an element's id takes it out and inserts it again, so the order holds.
 */
#include "engine/extensions/CCSorting.h"

namespace q2d {
namespace extension {

namespace {
CCSortableObject* sortable(CCObject* object) { return dynamic_cast<CCSortableObject*>(object); }
}  // namespace

// Returns the first index whose id equals the searched one or is the first larger id. With ids 2,
// 5, 9, a search for 6 gives 2 and a search for 10 gives 3, the count; null gives
// CC_INVALID_INDEX.
unsigned int CCArrayForObjectSorting::indexOfSortedObject(CCSortableObject* object) {
    if (object == nullptr) return CC_INVALID_INDEX;
    const unsigned int id = object->getObjectID();
    unsigned int prev = 0;
    unsigned int index = 0;
    for (; index < count(); ++index) {
        const unsigned int current = sortable(objectAtIndex(index))->getObjectID();
        if (current == id || (prev <= id && id < current)) return index;
        prev = current;
    }
    return index;
}

void CCArrayForObjectSorting::insertSortedObject(CCSortableObject* object) {
    auto* asObject = dynamic_cast<CCObject*>(object);
    // An object that is not a CCObject cannot be stored, so nothing is inserted.
    if (asObject == nullptr) return;
    insertObject(asObject, indexOfSortedObject(object));
}

void CCArrayForObjectSorting::removeSortedObject(CCSortableObject* object) {
    if (count() == 0) return;
    const unsigned int index = indexOfSortedObject(object);
    // Removes only when the found slot holds exactly this id, not merely the slot where it would
    // go.
    if (index < count() && sortable(objectAtIndex(index))->getObjectID() == object->getObjectID()) {
        removeObjectAtIndex(index, true);
    }
}

void CCArrayForObjectSorting::setObjectID_ofSortedObject(unsigned int tag, CCSortableObject* object) {
    const unsigned int index = indexOfSortedObject(object);
    if (index >= count()) return;
    CCObject* found = objectAtIndex(index);
    if (sortable(found)->getObjectID() != object->getObjectID()) return;
    // The retain keeps the element alive between its removal and its reinsertion under the new id.
    found->retain();
    removeObjectAtIndex(index, true);
    sortable(found)->setObjectID(tag);
    insertSortedObject(sortable(found));
    found->release();
}

namespace {
// A bare id to search with, so a lookup needs no real element.
class SORT_KEY : public CCSortableObject {
public:
    explicit SORT_KEY(unsigned int id) : m_id(id) {}
    void setObjectID(unsigned int id) override { m_id = id; }
    unsigned int getObjectID() override { return m_id; }

private:
    unsigned int m_id;
};
}  // namespace

CCSortableObject* CCArrayForObjectSorting::objectWithObjectID(unsigned int tag) {
    if (count() == 0) return nullptr;
    SORT_KEY key(tag);
    const unsigned int index = indexOfSortedObject(&key);
    if (index < count()) {
        CCSortableObject* found = sortable(objectAtIndex(index));
        if (found->getObjectID() == tag) return found;
    }
    return nullptr;
}

}  // namespace extension
}  // namespace q2d
