#pragma once
// Maps string or integer keys to retained objects, walked in insertion order.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/CCObject.h"

namespace q2d {

class CCArray;
class CCString;

// One entry. Entries link up in insertion order, starting at CCDictionary::m_pElementList.
class CCDictElement {
public:
    CCDictElement(const char* key, CCObject* object);
    CCDictElement(const std::string& key, CCObject* object);
    CCDictElement(int key, CCObject* object);
    ~CCDictElement() = default;

    // The whole key, however long.
    const char* getStrKey() const { return m_sKey.c_str(); }
    const std::string& getStrKeyString() const { return m_sKey; }
    int getIntKey() const { return m_iKey; }
    CCObject* getObject() const { return m_pObject; }
    // The next entry in insertion order, null after the last.
    CCDictElement* getNext() const { return m_pNext; }

private:
    CCDictElement(const CCDictElement&) = delete;
    CCDictElement& operator=(const CCDictElement&) = delete;

    std::string m_sKey;
    int m_iKey;
    CCObject* m_pObject;
    CCDictElement* m_pPrev = nullptr;
    CCDictElement* m_pNext = nullptr;

    friend class CCDictionary;
};

enum CCDictType { kCCDictUnknown = 0, kCCDictStr = 1, kCCDictInt = 2 };

// Walks a dictionary's entries in insertion order; the entry being visited may be removed.
#define CCDICT_FOREACH(dict, element)                                                               \
    for (::q2d::CCDictElement* element = (dict)->m_pElementList,                                    \
                               *element##_next_ = element != nullptr ? element->getNext() : nullptr; \
         element != nullptr;                                                                         \
         element = element##_next_, element##_next_ = element != nullptr ? element->getNext() : nullptr)

class CCDictionary : public CCObject {
public:
    CCDictionary();
    ~CCDictionary() override;

    static CCDictionary* create();
    // A deep copy: every value copied.
    static CCDictionary* createWithDictionary(CCDictionary* srcDict);
    // Property-list reading and writing; defined with the file utilities (link q2d_files to use them).
    static CCDictionary* createWithContentsOfFile(const char* fileName);
    // The caller owns the one reference of the result.
    static CCDictionary* createWithContentsOfFileThreadSafe(const char* fileName);
    bool writeToFile(const char* fullPath);

    unsigned int count() const;
    // Null when empty, else new key objects (CCString or CCInteger) in insertion order.
    CCArray* allKeys();
    // Null when empty, else the keys of the entries holding this very object.
    CCArray* allKeysForObject(CCObject* object);

    CCObject* objectForKey(const std::string& key) const;
    CCObject* objectForKey(int key) const;
    // The stored CCString, or a new empty one when the value is absent or not a string.
    const CCString* valueForKey(const std::string& key) const;
    const CCString* valueForKey(int key) const;

    // Replacing a key's object moves the key to the end of the insertion order.
    void setObject(CCObject* object, const std::string& key);
    void setObject(CCObject* object, int key);

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(int key);
    void removeObjectsForKeys(CCArray* keyArray);
    void removeObjectForElememt(CCDictElement* element);
    void removeObjectForElement(CCDictElement* element) { removeObjectForElememt(element); }
    void removeAllObjects();

    CCObject* randomObject();

    CCObject* copyWithZone(CCZone* zone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    // The first entry in insertion order, null when empty.
    CCDictElement* m_pElementList;
    CCDictType m_eKeyType;

private:
    CCDictionary(const CCDictionary&) = delete;
    CCDictionary& operator=(const CCDictionary&) = delete;

    bool acceptKeyType(CCDictType type, const char* operation);
    void setObjectUnSafe(CCObject* object, const std::string& key);
    void setObjectUnSafe(CCObject* object, int key);
    void appendElement(CCDictElement* element);
    CCDictElement* findElement(const std::string& key) const;
    CCDictElement* findElement(int key) const;
    CCArray* keysOf(CCObject* onlyFor);

    CCDictElement* m_pElementTail;
    // Views into the entries' own key strings, which never move.
    std::unordered_map<std::string_view, CCDictElement*> m_strIndex;
    std::unordered_map<int, CCDictElement*> m_intIndex;
};

}  // namespace q2d
