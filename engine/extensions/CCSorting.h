#pragma once
// An array kept in ascending order of its elements' object ids, and the interface they share.
#include <cstdint>

#include "engine/base/CCArray.h"

namespace q2d {
namespace extension {

constexpr unsigned int CC_INVALID_INDEX = 0xFFFFFFFFu;

class CCSortableObject {
public:
    virtual ~CCSortableObject() = default;
    virtual void setObjectID(unsigned int objectID) = 0;
    virtual unsigned int getObjectID() = 0;
};

class CCArrayForObjectSorting : public CCArray {
public:
    CCArrayForObjectSorting() = default;

    // Where the object's id is, or where it would go; the count when past the end.
    unsigned int indexOfSortedObject(CCSortableObject* object);
    void insertSortedObject(CCSortableObject* object);
    void removeSortedObject(CCSortableObject* object);
    void setObjectID_ofSortedObject(unsigned int tag, CCSortableObject* object);
    CCSortableObject* objectWithObjectID(unsigned int tag);
};

}  // namespace extension
}  // namespace q2d
