#include "engine/files/CCUserDefault.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <sys/stat.h>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCUserDefaultXml.h"
#include "engine/files/ccFileWriting.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

CCUserDefault* CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
bool CCUserDefault::m_sbIsFilePathInitialized = false;
bool CCUserDefault::m_sbIsBackendStorageEnabled = true;

namespace {

const char* const kFileName = "UserDefault.xml";
const char* const kRootName = "userDefaultRoot";
// The settings are the player's own.
constexpr unsigned kFileMode = 0600;

// Numbers go to and from the file in the C locale, whatever the process's locale is.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::string formatDouble(double value) {
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(buffer, result.ptr);
}

double parseDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, cLocale()); }

int parseInteger(const std::string& text) {
    long value = strtol_l(text.c_str(), nullptr, 10, cLocale());
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

CCUserDefault::CCUserDefault() = default;

CCUserDefault::~CCUserDefault() = default;

CCUserDefault* CCUserDefault::sharedUserDefault() {
    if (m_spUserDefault == nullptr) {
        m_spUserDefault = new CCUserDefault();
        initXMLFilePath();
        if (!isXMLFileExist()) {
            createXMLFile();
        } else if (m_sbIsBackendStorageEnabled) {
            ::chmod(m_sFilePath.c_str(), kFileMode);
            // A file that cannot be parsed is set aside now, so the run starts from an empty one.
            CCUserDefaultXml document;
            loadDocument(document);
        }
    }
    return m_spUserDefault;
}

void CCUserDefault::purgeSharedUserDefault() {
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
    // The next store forms its path again (the writable folder may have moved, in tests).
    m_sFilePath.clear();
    m_sbIsFilePathInitialized = false;
}

void CCUserDefault::disableBackendStorage() { m_sbIsBackendStorageEnabled = false; }

void CCUserDefault::initXMLFilePath() {
    if (m_sbIsFilePathInitialized) return;
    m_sFilePath += CCFileUtils::sharedFileUtils()->getWritablePath() + kFileName;
    m_sbIsFilePathInitialized = true;
}

const std::string& CCUserDefault::getXMLFilePath() { return m_sFilePath; }

bool CCUserDefault::isXMLFileExist() {
    if (!m_sbIsBackendStorageEnabled) return true;
    initXMLFilePath();
    FILE* file = CCFileUtils::sharedFileUtils()->openFile(m_sFilePath, "r");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool CCUserDefault::createXMLFile() {
    if (!m_sbIsBackendStorageEnabled) return true;
    initXMLFilePath();
    CCUserDefaultXml document;
    document.reset(kRootName);
    return saveDocument(document);
}

void CCUserDefault::flush() {}

// ---- typed access through the caches -----------------------------------------------------------

bool CCUserDefault::getBoolForKey(const std::string& key) { return getBoolForKey(key, false); }

bool CCUserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    auto found = m_boolCache.find(key);
    if (found != m_boolCache.end()) return found->second;
    if (!m_sbIsBackendStorageEnabled) return defaultValue;
    bool value = backendGetBoolForKey(key.c_str(), defaultValue);
    m_boolCache[key] = value;
    return value;
}

int CCUserDefault::getIntegerForKey(const std::string& key) { return getIntegerForKey(key, 0); }

int CCUserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    auto found = m_integerCache.find(key);
    if (found != m_integerCache.end()) return found->second;
    if (!m_sbIsBackendStorageEnabled) return defaultValue;
    int value = backendGetIntegerForKey(key.c_str(), defaultValue);
    m_integerCache[key] = value;
    return value;
}

float CCUserDefault::getFloatForKey(const std::string& key) { return getFloatForKey(key, 0.0f); }

float CCUserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    auto found = m_floatCache.find(key);
    if (found != m_floatCache.end()) return found->second;
    if (!m_sbIsBackendStorageEnabled) return defaultValue;
    float value = backendGetFloatForKey(key.c_str(), defaultValue);
    m_floatCache[key] = value;
    return value;
}

double CCUserDefault::getDoubleForKey(const std::string& key) { return getDoubleForKey(key, 0.0); }

double CCUserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    auto found = m_doubleCache.find(key);
    if (found != m_doubleCache.end()) return found->second;
    if (!m_sbIsBackendStorageEnabled) return defaultValue;
    double value = backendGetDoubleForKey(key.c_str(), defaultValue);
    m_doubleCache[key] = value;
    return value;
}

std::string CCUserDefault::getStringForKey(const std::string& key) { return getStringForKey(key, std::string()); }

std::string CCUserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto found = m_stringCache.find(key);
    if (found != m_stringCache.end()) return found->second;
    if (!m_sbIsBackendStorageEnabled) return defaultValue;
    std::string value = backendGetStringForKey(key.c_str(), defaultValue);
    m_stringCache[key] = value;
    return value;
}

void CCUserDefault::setBoolForKey(const std::string& key, bool value) {
    if (m_sbIsBackendStorageEnabled) backendSetBoolForKey(key.c_str(), value);
    m_boolCache[key] = value;
}

void CCUserDefault::setIntegerForKey(const std::string& key, int value) {
    if (m_sbIsBackendStorageEnabled) backendSetIntegerForKey(key.c_str(), value);
    m_integerCache[key] = value;
}

void CCUserDefault::setFloatForKey(const std::string& key, float value) {
    if (m_sbIsBackendStorageEnabled) backendSetFloatForKey(key.c_str(), value);
    m_floatCache[key] = value;
}

void CCUserDefault::setDoubleForKey(const std::string& key, double value) {
    if (m_sbIsBackendStorageEnabled) backendSetDoubleForKey(key.c_str(), value);
    m_doubleCache[key] = value;
}

void CCUserDefault::setStringForKey(const std::string& key, const std::string& value) {
    if (m_sbIsBackendStorageEnabled) backendSetStringForKey(key.c_str(), value);
    m_stringCache[key] = value;
}

// ---- the file side ------------------------------------------------------------------------------

bool CCUserDefault::backendGetBoolForKey(const char* pKey, bool defaultValue) {
    std::string text;
    return backendGetText(pKey, &text) ? text == "true" : defaultValue;
}

int CCUserDefault::backendGetIntegerForKey(const char* pKey, int defaultValue) {
    std::string text;
    return backendGetText(pKey, &text) ? parseInteger(text) : defaultValue;
}

float CCUserDefault::backendGetFloatForKey(const char* pKey, float defaultValue) {
    std::string text;
    return backendGetText(pKey, &text) ? static_cast<float>(parseDouble(text)) : defaultValue;
}

double CCUserDefault::backendGetDoubleForKey(const char* pKey, double defaultValue) {
    std::string text;
    return backendGetText(pKey, &text) ? parseDouble(text) : defaultValue;
}

std::string CCUserDefault::backendGetStringForKey(const char* pKey, const std::string& defaultValue) {
    std::string text;
    return backendGetText(pKey, &text) ? text : defaultValue;
}

void CCUserDefault::backendSetBoolForKey(const char* pKey, bool value) {
    backendSetText(pKey, value ? "true" : "false");
}

void CCUserDefault::backendSetIntegerForKey(const char* pKey, int value) {
    backendSetText(pKey, std::to_string(value));
}

void CCUserDefault::backendSetFloatForKey(const char* pKey, float value) {
    backendSetText(pKey, formatDouble(static_cast<double>(value)));
}

void CCUserDefault::backendSetDoubleForKey(const char* pKey, double value) {
    backendSetText(pKey, formatDouble(value));
}

void CCUserDefault::backendSetStringForKey(const char* pKey, const std::string& value) { backendSetText(pKey, value); }

CCUserDefault::LoadResult CCUserDefault::loadDocument(CCUserDefaultXml& document) {
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(m_sFilePath.c_str(), "rb", &size);
    if (data == nullptr) {
        CCLog("can not read xml file");
        struct stat st {};
        if (::stat(m_sFilePath.c_str(), &st) != 0 && errno == ENOENT) return LoadResult::kMissing;
        return LoadResult::kUnreadable;
    }
    int error = document.parse(reinterpret_cast<const char*>(data), size);
    delete[] data;
    if (error != CCUserDefaultXml::XML_NO_ERROR) {
        CCLog("Error parsing %s", m_sFilePath.c_str());
        CCLog("Error code %d, %s", error, CCUserDefaultXml::errorName(error));
        if (!setBrokenFileAside()) return LoadResult::kUnreadable;
        createXMLFile();
        return LoadResult::kBroken;
    }
    return LoadResult::kLoaded;
}

bool CCUserDefault::setBrokenFileAside() {
    std::string aside = m_sFilePath + ".bad";
    int result = CCFileUtils::sharedFileUtils()->rename(m_sFilePath, aside);
    if (result != CCFileUtils::ERRNO_SUCCESS) {
        CCLog("UserDefault: could not move %s aside, errno %d; settings are kept for this run only",
              m_sFilePath.c_str(), result);
        return false;
    }
    CCLog("UserDefault: %s could not be parsed; kept as %s, starting with empty settings", m_sFilePath.c_str(),
          aside.c_str());
    return true;
}

bool CCUserDefault::saveDocument(const CCUserDefaultXml& document) {
    std::string text = document.print();
    return ccWriteFileAtomically(m_sFilePath, text.data(), text.size(), kFileMode);
}

bool CCUserDefault::backendGetText(const char* pKey, std::string* text) {
    if (pKey == nullptr) return false;
    CCUserDefaultXml document;
    if (loadDocument(document) != LoadResult::kLoaded) return false;
    CCUserDefaultXml::Node* root = document.root();
    if (root == nullptr) {
        CCLog("read root node error");
        return false;
    }
    CCUserDefaultXml::Node* element = CCUserDefaultXml::findChild(*root, pKey);
    return element != nullptr && CCUserDefaultXml::getText(*element, text);
}

void CCUserDefault::backendSetText(const char* pKey, const std::string& text) {
    if (pKey == nullptr) return;
    if (!CCUserDefaultXml::isValidName(pKey)) {
        CCLog("UserDefault: \"%s\" cannot be a key in %s; its value is kept for this run only",
              ccPrintableName(pKey).c_str(), m_sFilePath.c_str());
        return;
    }
    CCUserDefaultXml document;
    switch (loadDocument(document)) {
        case LoadResult::kLoaded: break;
        case LoadResult::kMissing:
        case LoadResult::kBroken: document.reset(kRootName); break;
        case LoadResult::kUnreadable:
            CCLog("UserDefault: %s is kept for this run only", pKey);
            return;
    }
    CCUserDefaultXml::Node* root = document.root();
    if (root == nullptr) return;
    if (CCUserDefaultXml::Node* existing = CCUserDefaultXml::findChild(*root, pKey)) {
        CCUserDefaultXml::setText(*existing, text);
    } else {
        CCUserDefaultXml::Node element;
        element.name = pKey;
        CCUserDefaultXml::setText(element, text);
        root->children.push_back(std::move(element));
    }
    saveDocument(document);
}

}  // namespace q2d
