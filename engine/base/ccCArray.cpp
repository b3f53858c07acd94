/*
 * Implements ccArray and ccValueArray as a count, a capacity and a malloc'd block of pointers,
 * grown by doubling and shifted with memmove. ccArray retains each object on the way in and
 * releases it on the way out, unless a removal is told not to. ccValueArray only stores pointers.
 * Allocation failure logs and aborts, so no function returns with a missing block.
 */
#include "engine/base/ccCArray.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Running on with a null block would corrupt memory: stop with a line in the log instead.
void* checkedRealloc(void* block, size_t count, size_t size) {
    void* result = std::realloc(block, count * size);
    if (result == nullptr) {
        CCLog("Out of memory growing an array to %zu items", count);
        std::abort();
    }
    return result;
}

void* checkedCalloc(size_t count, size_t size) {
    void* result = std::calloc(count, size);
    if (result == nullptr) {
        CCLog("Out of memory allocating an array of %zu items", count);
        std::abort();
    }
    return result;
}

}  // namespace

ccArray* ccArrayAlloc(unsigned int capacity) {
    // Zero becomes 1: doubling 0 stays 0, and ccArrayReserveExtra would loop for ever.
    if (capacity == 0) {
        capacity = 1;
    }
    ccArray* arr = static_cast<ccArray*>(checkedCalloc(1, sizeof(ccArray)));
    arr->count = 0;
    arr->capacity = capacity;
    // calloc leaves every slot null until it is filled.
    arr->items = static_cast<CCObject**>(checkedCalloc(capacity, sizeof(CCObject*)));
    return arr;
}

void ccArrayDestroy(ccArray*& arr) {
    if (arr == nullptr) {
        return;
    }
    // Items are released while the storage still exists.
    ccArrayClear(arr);
    std::free(arr->items);
    std::free(arr);
    // The caller's pointer is nulled through the reference.
    arr = nullptr;
}

void ccArrayClear(ccArray* arr) {
    // Lowering the count first keeps the array consistent for a destructor that looks at it.
    while (arr->count > 0) {
        --arr->count;
        arr->items[arr->count]->release();
    }
}

void ccArrayGrow(ccArray* arr) {
    // Above 2^31, doubling would wrap the unsigned capacity.
    assert(arr->capacity <= 0x7FFFFFFFu);
    arr->capacity *= 2;
    arr->items = static_cast<CCObject**>(checkedRealloc(arr->items, arr->capacity, sizeof(CCObject*)));
}

void ccArrayReserveExtra(ccArray* arr, unsigned int extra) {
    // The sum is taken in 64 bits so count + extra cannot wrap. With capacity 4, count 3 and extra
    // 6, the capacity doubles to 8, then to 16.
    while (static_cast<uint64_t>(arr->count) + extra > arr->capacity) {
        ccArrayGrow(arr);
    }
}

void ccArrayShrink(ccArray* arr) {
    if (arr->count >= arr->capacity) {
        return;
    }
    // Never shrinks to zero, for the same doubling reason as ccArrayAlloc.
    unsigned int newCapacity = arr->count > 0 ? arr->count : 1;
    if (newCapacity == arr->capacity) {
        return;
    }
    arr->capacity = newCapacity;
    arr->items = static_cast<CCObject**>(checkedRealloc(arr->items, newCapacity, sizeof(CCObject*)));
}

// Compares addresses and returns the first match, or CC_INVALID_INDEX when the object is absent.
unsigned int ccArrayIndexOf(const ccArray* arr, const CCObject* object) {
    for (unsigned int i = 0; i < arr->count; ++i) {
        if (arr->items[i] == object) {
            return i;
        }
    }
    return CC_INVALID_INDEX;
}

bool ccArrayContains(const ccArray* arr, const CCObject* object) {
    return ccArrayIndexOf(arr, object) != CC_INVALID_INDEX;
}

void ccArrayPushBack(ccArray* arr, CCObject* object) {
    assert(object != nullptr && "a ccArray never holds null");
    // Room is made before the retain, and growth aborts on failure, so an object is retained only
    // once it has a slot.
    ccArrayReserveExtra(arr, 1);
    object->retain();
    arr->items[arr->count++] = object;
}

void ccArrayPushBackNoGrow(ccArray* arr, CCObject* object) {
    assert(object != nullptr && "a ccArray never holds null");
    // The caller must already have made room; ccArrayAppendAll does so with a single reservation.
    assert(arr->count < arr->capacity);
    object->retain();
    arr->items[arr->count++] = object;
}

void ccArrayAppendAll(ccArray* arr, const ccArray* other) {
    // Appending to itself would raise other->count with every push, so the loop would never end.
    assert(arr != other && "an array cannot be appended to itself");
    ccArrayReserveExtra(arr, other->count);
    for (unsigned int i = 0; i < other->count; ++i) {
        ccArrayPushBackNoGrow(arr, other->items[i]);
    }
}

void ccArrayInsertAt(ccArray* arr, CCObject* object, unsigned int index) {
    assert(index <= arr->count && "insert index out of range");
    assert(object != nullptr && "a ccArray never holds null");
    ccArrayReserveExtra(arr, 1);
    // With count 5 and index 2, items 2 to 4 move up one place before slot 2 is filled.
    unsigned int after = arr->count - index;
    if (after > 0) {
        std::memmove(&arr->items[index + 1], &arr->items[index], after * sizeof(CCObject*));
    }
    object->retain();
    arr->items[index] = object;
    ++arr->count;
}

// Passing false hands the array's reference to the caller.
void ccArrayRemoveAt(ccArray* arr, unsigned int index, bool releaseObject) {
    assert(index < arr->count && "remove index out of range");
    // Taken out before the release, so a destructor never sees a dangling slot.
    CCObject* object = arr->items[index];
    --arr->count;
    unsigned int after = arr->count - index;
    if (after > 0) {
        std::memmove(&arr->items[index], &arr->items[index + 1], after * sizeof(CCObject*));
    }
    if (releaseObject) {
        object->release();
    }
}

void ccArrayRemove(ccArray* arr, CCObject* object, bool releaseObject) {
    unsigned int index = ccArrayIndexOf(arr, object);
    if (index != CC_INVALID_INDEX) {
        ccArrayRemoveAt(arr, index, releaseObject);
    }
}

void ccArrayRemoveArray(ccArray* arr, const ccArray* other) {
    for (unsigned int i = 0; i < other->count; ++i) {
        // Each item of other removes and releases only its first match in arr.
        ccArrayRemove(arr, other->items[i], true);
    }
}

// The last item moves into the hole: constant time, but order is lost. Removing index 1 from [A,
// B, C, D] gives [A, D, C].
void ccArrayFastRemoveAt(ccArray* arr, unsigned int index) {
    assert(index < arr->count && "remove index out of range");
    CCObject* object = arr->items[index];
    unsigned int last = --arr->count;
    arr->items[index] = arr->items[last];
    object->release();
}

void ccArrayFastRemove(ccArray* arr, CCObject* object) {
    unsigned int index = ccArrayIndexOf(arr, object);
    if (index != CC_INVALID_INDEX) {
        ccArrayFastRemoveAt(arr, index);
    }
}

// References are untouched; equal indices swap an item with itself.
void ccArraySwap(ccArray* arr, unsigned int index1, unsigned int index2) {
    assert(index1 < arr->count && index2 < arr->count);
    CCObject* tmp = arr->items[index1];
    arr->items[index1] = arr->items[index2];
    arr->items[index2] = tmp;
}

ccValueArray* ccValueArrayAlloc(unsigned int capacity) {
    if (capacity == 0) {
        capacity = 1;
    }
    ccValueArray* arr = static_cast<ccValueArray*>(checkedCalloc(1, sizeof(ccValueArray)));
    arr->count = 0;
    arr->capacity = capacity;
    arr->items = static_cast<void**>(checkedCalloc(capacity, sizeof(void*)));
    return arr;
}

// The stored pointers are not freed, only the pointer block and the struct.
void ccValueArrayFree(ccValueArray* arr) {
    if (arr == nullptr) {
        return;
    }
    arr->count = 0;
    std::free(arr->items);
    std::free(arr);
}

// Pointers are dropped without any release; the capacity is kept.
void ccValueArrayClear(ccValueArray* arr) { arr->count = 0; }

namespace {
void ccValueArrayDouble(ccValueArray* arr) {
    assert(arr->capacity <= 0x7FFFFFFFu);
    arr->capacity *= 2;
    arr->items = static_cast<void**>(checkedRealloc(arr->items, arr->capacity, sizeof(void*)));
}
}  // namespace

void ccValueArrayPushBack(ccValueArray* arr, void* value) {
    // Keeps one free slot after every append.
    arr->items[arr->count++] = value;
    // Since count < capacity holds after every call, the write above always has a slot.
    if (arr->count >= arr->capacity) {
        ccValueArrayDouble(arr);
    }
}

void ccValueArrayInsertAt(ccValueArray* arr, void* value, unsigned int index) {
    assert(index <= arr->count && "insert index out of range");
    // With capacity 4 and count 3, 3 + 1 >= 4 doubles the capacity to 8 first, so a free slot
    // remains after the insert.
    if (arr->count + 1 >= arr->capacity) {
        ccValueArrayDouble(arr);
    }
    unsigned int after = arr->count - index;
    if (after > 0) {
        std::memmove(&arr->items[index + 1], &arr->items[index], after * sizeof(void*));
    }
    arr->items[index] = value;
    ++arr->count;
}

bool ccValueArrayContains(const ccValueArray* arr, const void* value) {
    for (unsigned int i = 0; i < arr->count; ++i) {
        if (arr->items[i] == value) {
            return true;
        }
    }
    return false;
}

void ccValueArrayRemoveAt(ccValueArray* arr, unsigned int index) {
    assert(index < arr->count && "remove index out of range");
    --arr->count;
    unsigned int after = arr->count - index;
    if (after > 0) {
        std::memmove(&arr->items[index], &arr->items[index + 1], after * sizeof(void*));
    }
}

// Only the first equal pointer is removed.
void ccValueArrayRemove(ccValueArray* arr, const void* value) {
    for (unsigned int i = 0; i < arr->count; ++i) {
        if (arr->items[i] == value) {
            ccValueArrayRemoveAt(arr, i);
            return;
        }
    }
}

}  // namespace q2d
