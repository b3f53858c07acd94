#pragma once
// Plain growable arrays behind CCArray and several engine registries. ccArray holds one
// reference to each of its items; ccValueArray holds plain pointers and retains nothing.
// Indices are not range-checked: callers keep them valid.
#include <cstdint>

namespace q2d {

class CCObject;

constexpr unsigned int CC_INVALID_INDEX = 0xFFFFFFFFu;

typedef struct _ccArray {
    unsigned int count;
    unsigned int capacity;
    CCObject** items;
} ccArray;

typedef struct _ccValueArray {
    unsigned int count;
    unsigned int capacity;
    void** items;
} ccValueArray;

ccArray* ccArrayAlloc(unsigned int capacity);
// Releases the items (last first), frees the storage and nulls the pointer.
void ccArrayDestroy(ccArray*& arr);
// Releases the items (last first); the slots stay allocated.
void ccArrayClear(ccArray* arr);
void ccArrayGrow(ccArray* arr);
void ccArrayReserveExtra(ccArray* arr, unsigned int extra);
void ccArrayShrink(ccArray* arr);
unsigned int ccArrayIndexOf(const ccArray* arr, const CCObject* object);
bool ccArrayContains(const ccArray* arr, const CCObject* object);
void ccArrayPushBack(ccArray* arr, CCObject* object);
void ccArrayPushBackNoGrow(ccArray* arr, CCObject* object);
void ccArrayAppendAll(ccArray* arr, const ccArray* other);
void ccArrayInsertAt(ccArray* arr, CCObject* object, unsigned int index);
void ccArrayRemoveAt(ccArray* arr, unsigned int index, bool releaseObject = true);
void ccArrayRemove(ccArray* arr, CCObject* object, bool releaseObject = true);
void ccArrayRemoveArray(ccArray* arr, const ccArray* other);
void ccArrayFastRemoveAt(ccArray* arr, unsigned int index);
void ccArrayFastRemove(ccArray* arr, CCObject* object);
void ccArraySwap(ccArray* arr, unsigned int index1, unsigned int index2);

ccValueArray* ccValueArrayAlloc(unsigned int capacity);
void ccValueArrayFree(ccValueArray* arr);
void ccValueArrayClear(ccValueArray* arr);
void ccValueArrayPushBack(ccValueArray* arr, void* value);
void ccValueArrayInsertAt(ccValueArray* arr, void* value, unsigned int index);
bool ccValueArrayContains(const ccValueArray* arr, const void* value);
void ccValueArrayRemove(ccValueArray* arr, const void* value);
void ccValueArrayRemoveAt(ccValueArray* arr, unsigned int index);

}  // namespace q2d
