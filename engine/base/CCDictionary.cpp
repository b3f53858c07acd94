/*
 * Keeps retained objects under string or integer keys, with a doubly linked list of entries for
 * insertion order and one hash index per key kind for lookup. The first setObject fixes the key
 * kind through acceptKeyType; later calls of the other kind are logged and dropped, and lookups of
 * the other kind find nothing. Insertions go through setObjectUnSafe, which retains the value,
 * creates the entry, indexes it and links it. Removals go through removeObjectForElememt, which
 * unlinks, unindexes and deletes the entry and then releases the value.
 */
#include "engine/base/CCDictionary.h"

#include "engine/base/CCArray.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// A null key becomes the empty string. m_iKey stays 0 here, and string dictionaries never read it.
CCDictElement::CCDictElement(const char* key, CCObject* object)
    : m_sKey(key != nullptr ? key : ""), m_iKey(0), m_pObject(object) {}

CCDictElement::CCDictElement(const std::string& key, CCObject* object) : m_sKey(key), m_iKey(0), m_pObject(object) {}

// m_sKey stays empty, and the string index never sees integer entries.
CCDictElement::CCDictElement(int key, CCObject* object) : m_iKey(key), m_pObject(object) {}

CCDictionary::CCDictionary() : m_pElementList(nullptr), m_eKeyType(kCCDictUnknown), m_pElementTail(nullptr) {}

CCDictionary::~CCDictionary() { removeAllObjects(); }

CCDictionary* CCDictionary::create() {
    CCDictionary* dict = new CCDictionary();
    dict->autorelease();
    return dict;
}

// A null source is logged and gives null; otherwise the copied dictionary is autoreleased before
// it is returned.
CCDictionary* CCDictionary::createWithDictionary(CCDictionary* srcDict) {
    if (srcDict == nullptr) {
        CCLog("CCDictionary::createWithDictionary: no source dictionary");
        return nullptr;
    }
    CCObject* copied = srcDict->copy();
    copied->autorelease();
    return static_cast<CCDictionary*>(copied);
}

// Only the index of the fixed key kind holds entries; before any key is set both are empty, so the
// result is 0.
unsigned int CCDictionary::count() const {
    return static_cast<unsigned int>(m_eKeyType == kCCDictInt ? m_intIndex.size() : m_strIndex.size());
}

// Fixes the key kind on first use. For example, setObject(obj, "a") on a new dictionary sets
// kCCDictStr, and a later setObject(obj, 3) logs and gets false, so the dictionary is left
// unchanged.
bool CCDictionary::acceptKeyType(CCDictType type, const char* operation) {
    if (m_eKeyType == kCCDictUnknown) {
        m_eKeyType = type;
    }
    if (m_eKeyType != type) {
        CCLog("CCDictionary::%s: %s key in a dictionary of %s keys ignored", operation,
              type == kCCDictStr ? "string" : "integer", m_eKeyType == kCCDictStr ? "string" : "integer");
        return false;
    }
    return true;
}

// Null when the kind is not string, which includes a dictionary that has never been set.
CCDictElement* CCDictionary::findElement(const std::string& key) const {
    if (m_eKeyType != kCCDictStr) {
        return nullptr;
    }
    auto it = m_strIndex.find(std::string_view(key));
    return it != m_strIndex.end() ? it->second : nullptr;
}

CCDictElement* CCDictionary::findElement(int key) const {
    if (m_eKeyType != kCCDictInt) {
        return nullptr;
    }
    auto it = m_intIndex.find(key);
    return it != m_intIndex.end() ? it->second : nullptr;
}

// Appending at the tail keeps the list in insertion order; the first entry also becomes the head.
void CCDictionary::appendElement(CCDictElement* element) {
    element->m_pPrev = m_pElementTail;
    element->m_pNext = nullptr;
    if (m_pElementTail != nullptr) {
        m_pElementTail->m_pNext = element;
    } else {
        m_pElementList = element;
    }
    m_pElementTail = element;
}

CCObject* CCDictionary::objectForKey(const std::string& key) const {
    CCDictElement* element = findElement(key);
    return element != nullptr ? element->m_pObject : nullptr;
}

CCObject* CCDictionary::objectForKey(int key) const {
    CCDictElement* element = findElement(key);
    return element != nullptr ? element->m_pObject : nullptr;
}

// A value of another type, such as a CCInteger, is not converted and also yields a new empty
// string, which looks the same as a stored empty string.
const CCString* CCDictionary::valueForKey(const std::string& key) const {
    if (CCString* string = dynamic_cast<CCString*>(objectForKey(key))) {
        return string;
    }
    return CCString::create("");
}

const CCString* CCDictionary::valueForKey(int key) const {
    if (CCString* string = dynamic_cast<CCString*>(objectForKey(key))) {
        return string;
    }
    return CCString::create("");
}

// Storing the same object again under its key changes nothing and keeps its position. A different
// object removes the old entry and appends a new one.
void CCDictionary::setObject(CCObject* object, const std::string& key) {
    if (object == nullptr) {
        CCLog("CCDictionary::setObject: null object for key '%s' ignored", key.c_str());
        return;
    }
    if (!acceptKeyType(kCCDictStr, "setObject")) {
        return;
    }
    CCDictElement* element = findElement(key);
    if (element == nullptr) {
        setObjectUnSafe(object, key);
        return;
    }
    if (element->m_pObject == object) {
        return;
    }
    // The old object may be what keeps the new one alive: hold it until the new entry is in.
    CCObject* old = element->m_pObject;
    old->retain();
    removeObjectForElememt(element);
    setObjectUnSafe(object, key);
    // Balances the retain above, so old is destroyed only here and only if nothing else holds it.
    old->release();
}

void CCDictionary::setObject(CCObject* object, int key) {
    if (object == nullptr) {
        CCLog("CCDictionary::setObject: null object for key %d ignored", key);
        return;
    }
    if (!acceptKeyType(kCCDictInt, "setObject")) {
        return;
    }
    CCDictElement* element = findElement(key);
    if (element == nullptr) {
        setObjectUnSafe(object, key);
        return;
    }
    if (element->m_pObject == object) {
        return;
    }
    // Held across the swap for the same reason as in the string overload.
    CCObject* old = element->m_pObject;
    old->retain();
    removeObjectForElememt(element);
    setObjectUnSafe(object, key);
    old->release();
}

// Precondition: the object is non-null, the kind is string and no entry exists for key. With a
// duplicate key, emplace would keep the old index slot while the new entry is still linked.
void CCDictionary::setObjectUnSafe(CCObject* object, const std::string& key) {
    object->retain();
    CCDictElement* element = new CCDictElement(key, object);
    // The view points at the entry's own m_sKey, not at the caller's key, so it stays valid until
    // the entry is deleted.
    m_strIndex.emplace(std::string_view(element->m_sKey), element);
    appendElement(element);
}

void CCDictionary::setObjectUnSafe(CCObject* object, int key) {
    object->retain();
    CCDictElement* element = new CCDictElement(key, object);
    m_intIndex.emplace(key, element);
    appendElement(element);
}

// On a dictionary that has never been set there is nothing to remove; a key of the other kind
// finds no entry and also does nothing.
void CCDictionary::removeObjectForKey(const std::string& key) {
    if (m_eKeyType == kCCDictUnknown) {
        return;
    }
    removeObjectForElememt(findElement(key));
}

void CCDictionary::removeObjectForKey(int key) {
    if (m_eKeyType == kCCDictUnknown) {
        return;
    }
    removeObjectForElememt(findElement(key));
}

// Only CCString items act as keys. Other items, CCInteger included, are skipped, so integer keys
// cannot be removed through this method.
void CCDictionary::removeObjectsForKeys(CCArray* keyArray) {
    if (keyArray == nullptr) {
        return;
    }
    CCObject* item = nullptr;
    CCARRAY_FOREACH(keyArray, item) {
        if (CCString* key = dynamic_cast<CCString*>(item)) {
            removeObjectForKey(key->getString());
        }
    }
}

// Null is ignored, so removeObjectForKey can pass a failed lookup straight in. The element must
// belong to this dictionary. It may be the one CCDICT_FOREACH is on, because that macro has
// already read the next entry.
void CCDictionary::removeObjectForElememt(CCDictElement* element) {
    if (element == nullptr) {
        return;
    }
    if (element->m_pPrev != nullptr) {
        element->m_pPrev->m_pNext = element->m_pNext;
    } else {
        m_pElementList = element->m_pNext;
    }
    if (element->m_pNext != nullptr) {
        element->m_pNext->m_pPrev = element->m_pPrev;
    } else {
        m_pElementTail = element->m_pPrev;
    }
    // The stored kind decides which index is used; every entry has that kind because acceptKeyType
    // admits only one.
    if (m_eKeyType == kCCDictInt) {
        m_intIndex.erase(element->m_iKey);
    } else {
        m_strIndex.erase(std::string_view(element->m_sKey));
    }
    // Unlinked before the release, so the object's destructor sees a consistent dictionary.
    CCObject* object = element->m_pObject;
    delete element;
    object->release();
}

// Each pass removes the current head. The key kind is not reset, so an emptied dictionary still
// refuses keys of the other kind.
void CCDictionary::removeAllObjects() {
    while (m_pElementList != nullptr) {
        removeObjectForElememt(m_pElementList);
    }
}

// Builds fresh key objects in insertion order, for all entries or only for those whose value is
// the very pointer onlyFor. Each release drops the reference from new once the key is in the
// array.
CCArray* CCDictionary::keysOf(CCObject* onlyFor) {
    CCArray* keys = CCArray::createWithCapacity(count());
    for (CCDictElement* element = m_pElementList; element != nullptr; element = element->m_pNext) {
        if (onlyFor != nullptr && element->m_pObject != onlyFor) {
            continue;
        }
        CCObject* key = m_eKeyType == kCCDictInt ? static_cast<CCObject*>(new CCInteger(element->m_iKey))
                                                 : static_cast<CCObject*>(new CCString(element->m_sKey));
        keys->addObject(key);
        key->release();
    }
    return keys;
}

// Null rather than an empty array when there are no entries, so callers must check for null.
CCArray* CCDictionary::allKeys() {
    if (count() == 0) {
        return nullptr;
    }
    return keysOf(nullptr);
}

// Order of checks: an empty dictionary gives null even for a null object. A null object on a
// non-empty dictionary gives an empty array, since no entry holds null.
CCArray* CCDictionary::allKeysForObject(CCObject* object) {
    if (count() == 0) {
        return nullptr;
    }
    if (object == nullptr) {
        return CCArray::create();
    }
    return keysOf(object);
}

// Picks a key from a fresh key array and looks it up again, so each call costs time in proportion
// to the entry count. The cast follows the key kind, matching the key objects that keysOf creates.
CCObject* CCDictionary::randomObject() {
    if (m_eKeyType == kCCDictUnknown || count() == 0) {
        return nullptr;
    }
    CCObject* key = allKeys()->randomObject();
    if (m_eKeyType == kCCDictInt) {
        return objectForKey(static_cast<CCInteger*>(key)->getValue());
    }
    return objectForKey(static_cast<CCString*>(key)->getString());
}

// Copies each value and stores it under the same key in the same order, ignoring zone. A value
// whose copy is null is left out, so the result may have fewer entries. If every value is left
// out, the copy's key kind stays unknown.
CCObject* CCDictionary::copyWithZone(CCZone* zone) {
    CCDictionary* dict = new CCDictionary();
    for (CCDictElement* element = m_pElementList; element != nullptr; element = element->m_pNext) {
        CCObject* copied = element->m_pObject->copy();
        if (copied == nullptr) {
            // No null values: leave it out and say so.
            if (m_eKeyType == kCCDictInt) {
                CCLog("CCDictionary::copyWithZone: value of key %d cannot be copied and is left out", element->m_iKey);
            } else {
                CCLog("CCDictionary::copyWithZone: value of key '%s' cannot be copied and is left out",
                      element->m_sKey.c_str());
            }
            continue;
        }
        if (m_eKeyType == kCCDictInt) {
            dict->setObject(copied, element->m_iKey);
        } else {
            dict->setObject(copied, element->m_sKey);
        }
        // setObject has retained the copy, so this drops the reference that came from copy().
        copied->release();
    }
    return dict;
}

// Double dispatch: the static type of this selects the CCDictionary overload of visit.
void CCDictionary::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace q2d
