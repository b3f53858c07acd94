/*
 * Keeps an ordered list of objects in a ccArray held by m_pData, which every method reads or
 * changes through the ccArray helpers. The init methods free the current storage and allocate
 * anew, so they can run on an array the constructor has already set up. Factories construct,
 * initialise and autorelease, releasing the array and returning null when initialisation fails.
 * Copying is deep: copyWithZone copies each item into a new array.
 */
#include "engine/base/CCArray.h"

#include <cassert>

#include "engine/base/CCDataVisitor.h"
#include "engine/base/ccRandom.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// Starts with room for one item, as init does, so m_pData is set from construction on.
CCArray::CCArray() : m_pData(ccArrayAlloc(1)) {}

CCArray::CCArray(unsigned int capacity) : m_pData(ccArrayAlloc(capacity)) {}

CCArray::~CCArray() { ccArrayDestroy(m_pData); }

CCArray* CCArray::create() {
    CCArray* array = new CCArray();
    array->autorelease();
    return array;
}

// The argument list must end with a null; a null first object makes init fail, and the half-built
// array is released.
CCArray* CCArray::create(CCObject* object, ...) {
    CCArray* array = new CCArray();
    va_list args;
    va_start(args, object);
    bool ok = array->initWithObjectsList(object, args);
    va_end(args);
    if (!ok) {
        array->release();
        return nullptr;
    }
    array->autorelease();
    return array;
}

CCArray* CCArray::createWithObject(CCObject* object) {
    CCArray* array = new CCArray();
    if (!array->initWithObject(object)) {
        array->release();
        return nullptr;
    }
    array->autorelease();
    return array;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity) {
    CCArray* array = new CCArray(capacity);
    array->autorelease();
    return array;
}

CCArray* CCArray::createWithArray(CCArray* otherArray) {
    if (otherArray == nullptr) {
        CCLog("CCArray::createWithArray: no source array");
        return nullptr;
    }
    CCObject* copied = otherArray->copy();
    // Autoreleased like every other create result, so the caller does not own it.
    copied->autorelease();
    return static_cast<CCArray*>(copied);
}

bool CCArray::init() { return initWithCapacity(1); }

// Frees the current storage before allocating, so calling an init on a used array discards its
// items.
bool CCArray::initWithCapacity(unsigned int capacity) {
    ccArrayDestroy(m_pData);
    m_pData = ccArrayAlloc(capacity);
    return true;
}

// The array is reset to empty, capacity one, before the null check, so a failed init leaves it
// empty.
bool CCArray::initWithObject(CCObject* object) {
    initWithCapacity(1);
    if (object == nullptr) {
        CCLog("CCArray::initWithObject: null object");
        return false;
    }
    ccArrayPushBack(m_pData, object);
    return true;
}

bool CCArray::initWithObjects(CCObject* object, ...) {
    va_list args;
    va_start(args, object);
    bool ok = initWithObjectsList(object, args);
    va_end(args);
    return ok;
}

bool CCArray::initWithObjectsList(CCObject* first, va_list args) {
    initWithCapacity(1);
    if (first == nullptr) {
        return false;
    }
    ccArrayPushBack(m_pData, first);
    // The variadic list must end with a null: reading stops only there.
    for (CCObject* object = va_arg(args, CCObject*); object != nullptr; object = va_arg(args, CCObject*)) {
        ccArrayPushBack(m_pData, object);
    }
    return true;
}

bool CCArray::initWithArray(CCArray* otherArray) {
    if (otherArray == this) {
        // Destroying our storage would lose the items we are asked to keep.
        CCLog("CCArray::initWithArray: an array cannot be initialised from itself");
        return false;
    }
    ccArrayDestroy(m_pData);
    // Allocates exactly the other array's count, or one slot when it is null, so a null source
    // leaves this array empty.
    m_pData = ccArrayAlloc(otherArray != nullptr ? otherArray->count() : 1);
    if (otherArray != nullptr) {
        ccArrayAppendAll(m_pData, otherArray->m_pData);
    }
    return true;
}

unsigned int CCArray::indexOfObject(CCObject* object) const { return ccArrayIndexOf(m_pData, object); }

CCObject* CCArray::objectAtIndex(unsigned int index) const {
    assert(index < m_pData->count && "index out of range");
    return m_pData->items[index];
}

CCObject* CCArray::lastObject() const {
    return m_pData->count > 0 ? m_pData->items[m_pData->count - 1] : nullptr;
}

CCObject* CCArray::randomObject() const {
    unsigned int count = m_pData->count;
    if (count == 0) {
        return nullptr;
    }
    // Divides ccRandom() by 32767 into 0..1, and an r of exactly 1 is folded to 0 so count * r
    // stays below count; with 4 items and r 0.6, 2.4 truncates to index 2.
    float r = static_cast<float>(ccRandom()) / 32767.0f;
    if (r == 1.0f) {
        r = 0.0f;
    }
    unsigned int index = static_cast<unsigned int>(static_cast<float>(count) * r);
    // Float rounding on very large arrays must never reach past the end.
    if (index >= count) {
        index = count - 1;
    }
    return m_pData->items[index];
}

bool CCArray::containsObject(CCObject* object) const { return ccArrayContains(m_pData, object); }

bool CCArray::isEqualToArray(CCArray* otherArray) {
    if (otherArray == nullptr) {
        return false;
    }
    for (unsigned int i = 0; i < m_pData->count; ++i) {
        if (i >= otherArray->m_pData->count) {
            return false;
        }
        if (!m_pData->items[i]->isEqual(otherArray->m_pData->items[i])) {
            return false;
        }
    }
    return true;
}

void CCArray::addObject(CCObject* object) {
    if (object == nullptr) {
        CCLog("CCArray::addObject: null object ignored");
        return;
    }
    ccArrayPushBack(m_pData, object);
}

void CCArray::addObjectsFromArray(CCArray* otherArray) {
    if (otherArray == nullptr) {
        return;
    }
    if (otherArray == this) {
        // Appending in place would read slots that the append reallocates: go through a copy.
        ccArray* snapshot = ccArrayAlloc(m_pData->count);
        ccArrayAppendAll(snapshot, m_pData);
        // Appends from the snapshot, so [a, b] becomes [a, b, a, b].
        ccArrayAppendAll(m_pData, snapshot);
        ccArrayDestroy(snapshot);
        return;
    }
    ccArrayAppendAll(m_pData, otherArray->m_pData);
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    if (object == nullptr) {
        CCLog("CCArray::insertObject: null object ignored");
        return;
    }
    ccArrayInsertAt(m_pData, object, index);
}

void CCArray::removeLastObject(bool releaseObject) {
    if (m_pData->count == 0) {
        CCLog("CCArray::removeLastObject: the array is empty");
        return;
    }
    ccArrayRemoveAt(m_pData, m_pData->count - 1, releaseObject);
}

void CCArray::removeObject(CCObject* object, bool releaseObject) { ccArrayRemove(m_pData, object, releaseObject); }

void CCArray::removeObjectAtIndex(unsigned int index, bool releaseObject) {
    ccArrayRemoveAt(m_pData, index, releaseObject);
}

void CCArray::removeObjectsInArray(CCArray* otherArray) {
    if (otherArray == nullptr) {
        return;
    }
    // Removing an array's items from itself empties it, so this goes straight to removeAllObjects.
    if (otherArray == this) {
        removeAllObjects();
        return;
    }
    ccArrayRemoveArray(m_pData, otherArray->m_pData);
}

void CCArray::removeAllObjects() { ccArrayClear(m_pData); }

void CCArray::fastRemoveObject(CCObject* object) { ccArrayFastRemove(m_pData, object); }

void CCArray::fastRemoveObjectAtIndex(unsigned int index) { ccArrayFastRemoveAt(m_pData, index); }

// Both objects must be found, else the array is left as it is.
void CCArray::exchangeObject(CCObject* object1, CCObject* object2) {
    unsigned int index1 = ccArrayIndexOf(m_pData, object1);
    if (index1 == CC_INVALID_INDEX) {
        return;
    }
    unsigned int index2 = ccArrayIndexOf(m_pData, object2);
    if (index2 == CC_INVALID_INDEX) {
        return;
    }
    ccArraySwap(m_pData, index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) { ccArraySwap(m_pData, index1, index2); }

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject* object, bool releaseObject) {
    if (object == nullptr) {
        CCLog("CCArray::replaceObjectAtIndex: null object ignored");
        return;
    }
    // Inserts the new object at index, shifting the old one to index + 1, then removes that old
    // one with release on: [a, b, c] with index 1 and x goes to [a, x, b, c], then [a, x, c].
    ccArrayInsertAt(m_pData, object, index);
    ccArrayRemoveAt(m_pData, index + 1, true);
}

void CCArray::reverseObjects() {
    unsigned int count = m_pData->count;
    if (count < 2) {
        return;
    }
    // Swaps mirror pairs up to the middle; an odd count leaves the centre item in place, so 5
    // items swap (0, 4) and (1, 3).
    unsigned int half = count / 2;
    for (unsigned int i = 0; i < half; ++i) {
        ccArraySwap(m_pData, i, count - 1 - i);
    }
}

void CCArray::reduceMemoryFootprint() { ccArrayShrink(m_pData); }

CCObject* CCArray::copyWithZone(CCZone* zone) {
    // Sized for the source's count; the zone is not used.
    CCArray* array = new CCArray(m_pData->count);
    for (unsigned int i = 0; i < m_pData->count; ++i) {
        CCObject* item = m_pData->items[i];
        // Stops at the first null, as CCARRAY_FOREACH does, so items after it are not copied.
        if (item == nullptr) {
            break;
        }
        CCObject* copied = item->copy();
        if (copied == nullptr) {
            // A null item would break every later walk: leave it out and say so.
            CCLog("CCArray::copyWithZone: item %u cannot be copied and is left out", i);
            continue;
        }
        ccArrayPushBack(array->m_pData, copied);
        // Drops the reference obtained from copy() once the copy is stored.
        copied->release();
    }
    return array;
}

void CCArray::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace q2d
