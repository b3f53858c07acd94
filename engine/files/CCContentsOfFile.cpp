// The base collections' file-backed factories, which need the file utilities and so live here.
#include <cstdlib>

#include "engine/base/CCArray.h"
#include "engine/base/CCConfiguration.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// The ThreadSafe form returns without autoreleasing, so its caller must release the result, as
// loadConfigFile does below.
CCArray* CCArray::createWithContentsOfFile(const char* fileName) {
    CCArray* array = createWithContentsOfFileThreadSafe(fileName);
    if (array) array->autorelease();
    return array;
}

CCArray* CCArray::createWithContentsOfFileThreadSafe(const char* fileName) {
    // A null name gives null without touching the file utilities.
    if (!fileName) return nullptr;
    return CCFileUtils::sharedFileUtils()->createCCArrayWithContentsOfFile(fileName);
}

CCDictionary* CCDictionary::createWithContentsOfFile(const char* fileName) {
    CCDictionary* dict = createWithContentsOfFileThreadSafe(fileName);
    if (dict) dict->autorelease();
    return dict;
}

CCDictionary* CCDictionary::createWithContentsOfFileThreadSafe(const char* fileName) {
    if (!fileName) return nullptr;
    return CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(fileName);
}

bool CCDictionary::writeToFile(const char* fullPath) {
    if (!fullPath) return false;
    return CCFileUtils::sharedFileUtils()->writeToFile(this, fullPath);
}

CCString* CCString::createWithContentsOfFile(const char* fileName) {
    if (!fileName) return nullptr;
    unsigned long size = 0;
    // The buffer belongs to this function and is deleted right after the string is built, so
    // createWithData must not keep the pointer.
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(fileName, "rb", &size);
    // A missing or unreadable file gives null.
    if (!data) return nullptr;
    CCString* text = createWithData(data, size);
    delete[] data;
    return text;
}

void CCConfiguration::loadConfigFile(const char* fileName) {
    if (!fileName) return;
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(fileName);
    if (!dict) {
        CCLog("Invalid config format for file: %s", fileName);
        return;
    }
    // Valid only when metadata is a dictionary whose format is a string with the value 1. A
    // missing key or an entry of another type makes the file invalid.
    bool valid = false;
    if (auto* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"))) {
        if (auto* format = dynamic_cast<CCString*>(metadata->objectForKey("format"))) {
            valid = format->intValue() == 1;
        }
    }
    if (!valid) {
        CCLog("Invalid config format for file: %s", fileName);
        // Each exit after a successful load releases the dictionary, because the ThreadSafe loader
        // did not autorelease it.
        dict->release();
        return;
    }
    auto* data = dynamic_cast<CCDictionary*>(dict->objectForKey("data"));
    if (!data) {
        CCLog("Expected 'data' dict, but not found. Config file: %s", fileName);
        dict->release();
        return;
    }
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(data, element) {
        const char* key = element->getStrKey();
        // Keys already present win. Across several loaded files the first value of a key stays,
        // and each later duplicate is logged and skipped.
        if (getObject(key)) {
            CCLog("Key already present. Ignoring '%s'", key);
        } else {
            setObject(key, element->getObject());
        }
    }
    dict->release();
    // The listener is called after every successful load, even if every key was skipped.
    if (ReloadListener listener = reloadListener()) listener();
}

}  // namespace q2d
