#pragma once
// The engine's ordered collection of retained objects.
#include <cstdarg>

#include "engine/base/CCObject.h"
#include "engine/base/ccCArray.h"

namespace q2d {

// Walks an array from the first item to the last, stopping at a null item. `object` must be a
// CCObject* variable; the count and storage are read afresh at every step.
#define CCARRAY_FOREACH(array, object)                                                                      \
    for (::q2d::CCArray* object##_array_ = (array); object##_array_ != nullptr; object##_array_ = nullptr) \
        for (unsigned int object##_index_ = 0; object##_index_ < object##_array_->m_pData->count &&         \
                                               ((object) = object##_array_->m_pData->items[object##_index_]) != nullptr; \
             ++object##_index_)

// The same from the last item to the first.
#define CCARRAY_FOREACH_REVERSE(array, object)                                                              \
    for (::q2d::CCArray* object##_array_ = (array); object##_array_ != nullptr; object##_array_ = nullptr) \
        for (unsigned int object##_index_ = object##_array_->m_pData->count;                                \
             object##_index_ > 0 && object##_index_ <= object##_array_->m_pData->count &&                  \
             ((object) = object##_array_->m_pData->items[object##_index_ - 1]) != nullptr;                 \
             --object##_index_)

class CCArray : public CCObject {
public:
    // Read directly by engine code that walks the items.
    ccArray* m_pData;

    CCArray();
    explicit CCArray(unsigned int capacity);
    ~CCArray() override;

    static CCArray* create();
    // The objects up to the first null; null when the first object is null.
    static CCArray* create(CCObject* object, ...) __attribute__((sentinel));
    static CCArray* createWithObject(CCObject* object);
    static CCArray* createWithCapacity(unsigned int capacity);
    // A deep copy: every item copied.
    static CCArray* createWithArray(CCArray* otherArray);
    // Property-list readers; defined with the file utilities (link q2d_files to use them).
    static CCArray* createWithContentsOfFile(const char* fileName);
    // The caller owns the one reference of the result.
    static CCArray* createWithContentsOfFileThreadSafe(const char* fileName);

    bool init();
    bool initWithObject(CCObject* object);
    bool initWithObjects(CCObject* object, ...) __attribute__((sentinel));
    bool initWithCapacity(unsigned int capacity);
    bool initWithArray(CCArray* otherArray);

    unsigned int count() const { return m_pData->count; }
    unsigned int capacity() const { return m_pData->capacity; }
    unsigned int indexOfObject(CCObject* object) const;
    CCObject* objectAtIndex(unsigned int index) const;
    CCObject* lastObject() const;
    CCObject* randomObject() const;
    bool containsObject(CCObject* object) const;
    // Compares over this array's count; a longer second array with the same first items counts
    // as equal, a shorter one does not.
    bool isEqualToArray(CCArray* otherArray);

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* otherArray);
    void insertObject(CCObject* object, unsigned int index);

    void removeLastObject(bool releaseObject = true);
    void removeObject(CCObject* object, bool releaseObject = true);
    void removeObjectAtIndex(unsigned int index, bool releaseObject = true);
    void removeObjectsInArray(CCArray* otherArray);
    void removeAllObjects();
    void fastRemoveObject(CCObject* object);
    void fastRemoveObjectAtIndex(unsigned int index);

    void exchangeObject(CCObject* object1, CCObject* object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    // The old item is always released; the flag is kept for callers that pass it.
    void replaceObjectAtIndex(unsigned int index, CCObject* object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    bool initWithObjectsList(CCObject* first, va_list args);
};

}  // namespace q2d
