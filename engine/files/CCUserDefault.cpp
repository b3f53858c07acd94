/*
 * Keeps typed settings as text elements under one root in an XML file in the writable folder, with
 * a separate cache per value type in front of it. sharedUserDefault builds the single instance,
 * forms the path, removes leftovers of interrupted saves, and then creates or checks the file.
 * Reads and writes reach the file through currentDocument, which re-parses only when the file's
 * stamp changes, and through an index from each key to its element. A set that changes the
 * document saves it whole, written atomically. Unparsable or uncarriable files are kept as .bad
 * copies; without backend storage the caches alone hold values.
 */
#include "engine/files/CCUserDefault.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <locale.h>
#include <sys/stat.h>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCUserDefaultXml.h"
#include "engine/files/ccFileWriting.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

CCUserDefault* CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
// Set by the first initXMLFilePath and cleared by purgeSharedUserDefault, so the path is formed
// once per instance.
bool CCUserDefault::m_sbIsFilePathInitialized = false;
// Cleared by disableBackendStorage or when no writable folder exists, and nothing shown sets it
// again. While it is false, reads give defaults and writes reach only the caches.
bool CCUserDefault::m_sbIsBackendStorageEnabled = true;

namespace {

const char* const kFileName = "UserDefault.xml";
const char* const kRootName = "userDefaultRoot";
// The settings are the player's own.
constexpr unsigned kFileMode = 0600;
// Far beyond any real settings file; a larger one is left alone rather than read.
constexpr uint64_t kMaxFileSize = 64ull * 1024 * 1024;
// Copies of broken files kept side by side before giving up on keeping another.
constexpr int kMaxBrokenCopies = 1000;

// Numbers go to and from the file in the C locale, whatever the process's locale is.
locale_t cLocale() {
    // Made once, on first use, and kept for the life of the process. A process locale that writes
    // "1,5" therefore does not change how "1.5" reads.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

std::string formatDouble(double value) {
    char buffer[512];
    // Fixed notation with six decimals, so 1.5 becomes "1.500000". The buffer holds even the
    // largest double, about 309 digits plus the point and the decimals.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(buffer, result.ptr);
}

// Text that holds no number reads as 0.
double parseDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, cLocale()); }

int parseInteger(const std::string& text) {
    // Out-of-range text is clamped to the int range: "3000000000" reads as INT_MAX wherever long
    // holds it. Non-numeric text reads as 0.
    long value = strtol_l(text.c_str(), nullptr, 10, cLocale());
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The first of "<file>.bad", "<file>.bad.1", "<file>.bad.2", ... that does not exist yet, or "".
std::string freeAsideName(const std::string& path) {
    // For "UserDefault.xml" the names tried are "UserDefault.xml.bad", then ".bad.1", and so on,
    // up to ".bad.999".
    for (int number = 0; number < kMaxBrokenCopies; ++number) {
        std::string aside = path + ".bad";
        if (number > 0) aside += "." + std::to_string(number);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        // A name that exists is skipped. Any lstat error other than ENOENT gives "", so no name
        // whose state is unknown gets used.
        return errno == ENOENT ? aside : std::string();
    }
    return {};
}

}  // namespace

CCUserDefault::CCUserDefault() = default;

CCUserDefault::~CCUserDefault() = default;

CCUserDefault* CCUserDefault::sharedUserDefault() {
    if (m_spUserDefault == nullptr) {
        m_spUserDefault = new CCUserDefault();
        initXMLFilePath();
        // Leftovers are cleared before the file is read, so the folder only holds the settings
        // file and its copies.
        if (m_sbIsBackendStorageEnabled) removeLeftoverTemporaries();
        if (!isXMLFileExist()) {
            // No file yet: one holding only the root is written now.
            createXMLFile();
        } else if (m_sbIsBackendStorageEnabled) {
            ::chmod(m_sFilePath.c_str(), kFileMode);
            // Parsed once now: a file that cannot be parsed is set aside, so the run starts from an
            // empty one, and later reads are served from the parsed file.
            m_spUserDefault->currentDocument();
        }
    }
    return m_spUserDefault;
}

void CCUserDefault::purgeSharedUserDefault() {
    // The caches go with the instance; the file stays on disk.
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
    // The next store forms its path again (the writable folder may have moved, in tests).
    m_sFilePath.clear();
    m_sbIsFilePathInitialized = false;
}

void CCUserDefault::disableBackendStorage() { m_sbIsBackendStorageEnabled = false; }

void CCUserDefault::initXMLFilePath() {
    if (m_sbIsFilePathInitialized) return;
    std::string folder = CCFileUtils::sharedFileUtils()->getWritablePath();
    // An empty folder switches the store to run-only.
    if (folder.empty() && m_sbIsBackendStorageEnabled) {
        CCLog("UserDefault: there is no writable folder; settings are kept for this run only");
        m_sbIsBackendStorageEnabled = false;
    }
    // With an empty folder the path is just the file name; with the backend off it is never
    // opened.
    m_sFilePath += folder + kFileName;
    m_sbIsFilePathInitialized = true;
}

const std::string& CCUserDefault::getXMLFilePath() { return m_sFilePath; }

bool CCUserDefault::isXMLFileExist() {
    // Reports true when the backend is off, so sharedUserDefault never tries to create a file.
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
    // A document with only the root element, so reads find the root and no keys.
    document.reset(kRootName);
    return saveDocument(document);
}

// Nothing is pending here: each changed value is saved as it is set.
void CCUserDefault::flush() {}

// ---- typed access through the caches -----------------------------------------------------------

bool CCUserDefault::getBoolForKey(const std::string& key) { return getBoolForKey(key, false); }

bool CCUserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    // The cache answers first. A default returned for an absent key is cached too:
    // getIntegerForKey("x", 5) and then getIntegerForKey("x", 7) both give 5.
    auto found = m_boolCache.find(key);
    if (found != m_boolCache.end()) return found->second;
    // Without the backend the default is returned and not cached.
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
    // Each type has its own cache, so an integer read of a key does not fill or consult the
    // boolean cache.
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
    // The cache is updated even when the file refuses the value, so the value holds for this run.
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
    // Only the exact text "true" reads as true; "TRUE" or "1" reads as false.
    return backendGetText(pKey, &text) ? text == "true" : defaultValue;
}

int CCUserDefault::backendGetIntegerForKey(const char* pKey, int defaultValue) {
    std::string text;
    return backendGetText(pKey, &text) ? parseInteger(text) : defaultValue;
}

float CCUserDefault::backendGetFloatForKey(const char* pKey, float defaultValue) {
    std::string text;
    // Read as a double and narrowed to float.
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
    // Plain decimal, as parseInteger reads it back.
    backendSetText(pKey, std::to_string(value));
}

void CCUserDefault::backendSetFloatForKey(const char* pKey, float value) {
    // The float is widened first: 0.1f is written "0.100000". Magnitudes under 0.0000005 are
    // written as zero.
    backendSetText(pKey, formatDouble(static_cast<double>(value)));
}

void CCUserDefault::backendSetDoubleForKey(const char* pKey, double value) {
    backendSetText(pKey, formatDouble(value));
}

void CCUserDefault::backendSetStringForKey(const char* pKey, const std::string& value) { backendSetText(pKey, value); }

CCUserDefault::LoadResult CCUserDefault::loadDocument(CCUserDefaultXml& document) {
    struct stat st {};
    // stat is checked first so that a file that is missing, not regular, or oversized is never
    // read.
    if (::stat(m_sFilePath.c_str(), &st) != 0) {
        // Only a missing file counts as missing; any other stat failure stops use of the file.
        if (errno == ENOENT) return LoadResult::kMissing;
        CCLog("can not read xml file");
        return LoadResult::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        CCLog("UserDefault: %s is not a regular file; settings are kept for this run only", m_sFilePath.c_str());
        return LoadResult::kUnreadable;
    }
    // A file larger than 64 MiB is not read.
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        CCLog("UserDefault: %s is too large (%lld bytes); settings are kept for this run only", m_sFilePath.c_str(),
              static_cast<long long>(st.st_size));
        return LoadResult::kUnreadable;
    }
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(m_sFilePath.c_str(), "rb", &size);
    if (data == nullptr) {
        CCLog("can not read xml file");
        // The file may have gone between stat and the read; that case counts as missing, not
        // unreadable.
        if (::stat(m_sFilePath.c_str(), &st) != 0 && errno == ENOENT) return LoadResult::kMissing;
        return LoadResult::kUnreadable;
    }
    int error = document.parse(reinterpret_cast<const char*>(data), size);
    // The buffer is owned from here on and freed on every return below; its bytes are still needed
    // for the copy.
    std::unique_ptr<unsigned char[]> bytes(data);
    if (error != CCUserDefaultXml::XML_NO_ERROR) {
        CCLog("Error parsing %s", m_sFilePath.c_str());
        CCLog("Error code %d, %s", error, CCUserDefaultXml::errorName(error));
        // If the broken file cannot be moved aside, it stays as it is and nothing is written over
        // it.
        if (!setBrokenFileAside()) return LoadResult::kUnreadable;
        // A fresh file with only the root takes the old name; currentDocument gives the parsed
        // side an empty root as well.
        createXMLFile();
        return LoadResult::kBroken;
    }
    // A value the file format cannot carry (a NUL, say) was never written by this store; it reads
    // as absent, as it would have been refused when set.
    // The file as it was is kept as a copy before the next save leaves such a value out.
    bool dropped = false;
    // Elements are erased before adoptDocument builds the index, so the recorded positions match
    // the children.
    if (CCUserDefaultXml::Node* root = document.root()) {
        auto& children = root->children;
        for (auto it = children.begin(); it != children.end();) {
            std::string text;
            if (it->kind == CCUserDefaultXml::Node::kElement && CCUserDefaultXml::getText(*it, &text) &&
                !CCUserDefaultXml::isCarriableText(text, false)) {
                CCLog("UserDefault: the value of %s in %s holds a character the file cannot carry; it is ignored",
                      ccPrintableName(it->name).c_str(), m_sFilePath.c_str());
                it = children.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
    if (dropped) {
        std::string copy = freeAsideName(m_sFilePath);
        if (copy.empty() || !ccWriteFileAtomically(copy, bytes.get(), size, kFileMode)) {
            CCLog("UserDefault: could not keep a copy of %s; it is left as it is and settings are kept for this run "
                  "only",
                  m_sFilePath.c_str());
            // With no document, currentDocument refuses saves, so the reduced document never
            // replaces the only copy of the dropped values.
            return LoadResult::kUnreadable;
        }
        CCLog("UserDefault: the file as it was is kept as %s", copy.c_str());
    }
    return LoadResult::kLoaded;
}

bool CCUserDefault::setBrokenFileAside() {
    // Each broken file keeps a copy of its own; an earlier one is never overwritten.
    std::string aside = freeAsideName(m_sFilePath);
    if (aside.empty()) {
        CCLog("UserDefault: no free name to keep %s aside; it is left as it is and settings are kept for this run "
              "only",
              m_sFilePath.c_str());
        return false;
    }
    // A rename keeps the broken bytes whole under the new name, and it frees the old name for a
    // fresh file.
    int result = CCFileUtils::sharedFileUtils()->rename(m_sFilePath, aside);
    if (result != CCFileUtils::ERRNO_SUCCESS) {
        CCLog("UserDefault: could not move %s aside, errno %d; it is left as it is and settings are kept for this "
              "run only",
              m_sFilePath.c_str(), result);
        return false;
    }
    CCLog("UserDefault: %s could not be parsed; kept as %s, starting with empty settings", m_sFilePath.c_str(),
          aside.c_str());
    return true;
}

void CCUserDefault::removeLeftoverTemporaries() {
    CCFileUtils* utils = CCFileUtils::sharedFileUtils();
    const std::string folder = CCFileUtils::getDirectoryName(m_sFilePath);
    const std::string prefix = m_sFilePath.substr(folder.size()) + kTemporaryInfix;
    // getDirectoryName gives the folder with its separator, since the name is joined straight on;
    // a path with no folder part skips the sweep.
    if (folder.empty()) return;
    for (const std::string& item : utils->getItemsInDirectory(folder)) {
        // Exactly the names the atomic writer makes: the prefix and six characters.
        if (item.size() != prefix.size() + 6 || item.compare(0, prefix.size(), prefix) != 0) continue;
        std::string path = folder + item;
        struct stat st {};
        // Only regular files are removed; lstat keeps a link with a matching name from being
        // followed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        int result = utils->remove(path);
        if (result == CCFileUtils::ERRNO_SUCCESS) {
            CCLog("UserDefault: removed %s, left by an interrupted save", ccPrintableName(path).c_str());
        } else {
            CCLog("UserDefault: could not remove %s, errno %d", ccPrintableName(path).c_str(), result);
        }
    }
}

bool CCUserDefault::saveDocument(const CCUserDefaultXml& document) {
    std::string text = document.print();
    // The file keeps mode 0600 across saves.
    return ccWriteFileAtomically(m_sFilePath, text.data(), text.size(), kFileMode);
}

CCUserDefault::FileStamp CCUserDefault::stampOfFile() {
    FileStamp stamp;
    struct stat st {};
    // A missing file gives the default stamp, which has present false.
    if (::stat(m_sFilePath.c_str(), &st) != 0) return stamp;
    stamp.present = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    // Times in nanoseconds: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

void CCUserDefault::adoptDocument(std::unique_ptr<CCUserDefaultXml> document) {
    m_document = std::move(document);
    // The adopted document stands for the file as it is, so no change is pending.
    m_unsavedChanges = false;
    m_elementIndex.clear();
    if (m_document == nullptr) return;
    if (CCUserDefaultXml::Node* root = m_document->root()) {
        // Indices point into root->children, and only appends follow, so they stay valid until the
        // next adoption.
        for (size_t i = 0; i < root->children.size(); ++i) {
            const CCUserDefaultXml::Node& child = root->children[i];
            // The first element of a name is the one read and written.
            if (child.kind == CCUserDefaultXml::Node::kElement) m_elementIndex.emplace(child.name, i);
        }
    }
}

CCUserDefaultXml* CCUserDefault::currentDocument() {
    FileStamp stamp = stampOfFile();
    // One stat per read or write. When the stamp is equal, the held document is reused, including
    // a null one, which stays null until the file itself changes.
    if (m_documentChecked && stamp == m_documentStamp) return m_document.get();

    auto document = std::make_unique<CCUserDefaultXml>();
    switch (loadDocument(*document)) {
        case LoadResult::kLoaded: break;
        // No file (or a broken one just set aside): the settings start empty.
        case LoadResult::kMissing:
        // The parsed side starts empty; no file is written for a missing one until the first set.
        case LoadResult::kBroken: document->reset(kRootName); break;
        // A file that cannot be used gives no document, so reads give defaults and sets stay in
        // the caches.
        case LoadResult::kUnreadable: document.reset(); break;
    }
    adoptDocument(std::move(document));
    m_documentChecked = true;
    // The stamp is taken after loading, because setting a file aside and writing a fresh one
    // changes it; the stamp from the top would force a reload on the next call.
    m_documentStamp = stampOfFile();
    return m_document.get();
}

bool CCUserDefault::backendGetText(const char* pKey, std::string* text) {
    if (pKey == nullptr) return false;
    CCUserDefaultXml* document = currentDocument();
    if (document == nullptr) return false;
    CCUserDefaultXml::Node* root = document->root();
    if (root == nullptr) {
        CCLog("read root node error");
        return false;
    }
    // The lookup goes through the index, so with duplicate elements the first one answers.
    auto found = m_elementIndex.find(pKey);
    return found != m_elementIndex.end() && CCUserDefaultXml::getText(root->children[found->second], text);
}

void CCUserDefault::backendSetText(const char* pKey, const std::string& text) {
    if (pKey == nullptr) return;
    // Keys the format cannot name are refused before the document is touched.
    if (!CCUserDefaultXml::isValidName(pKey)) {
        CCLog("UserDefault: \"%s\" cannot be a key in %s; its value is kept for this run only",
              ccPrintableName(pKey).c_str(), m_sFilePath.c_str());
        return;
    }
    // The file must always read back: a value it cannot carry is not written.
    if (!CCUserDefaultXml::isCarriableText(text)) {
        CCLog("UserDefault: the value for %s holds a character the file cannot carry; it is kept for this run only",
              pKey);
        return;
    }
    // This may re-parse when another process has changed the file, so the change is applied to the
    // newest version.
    CCUserDefaultXml* document = currentDocument();
    if (document == nullptr) {
        CCLog("UserDefault: %s is kept for this run only", pKey);
        return;
    }
    CCUserDefaultXml::Node* root = document->root();
    if (root == nullptr) return;
    auto found = m_elementIndex.find(pKey);
    if (found != m_elementIndex.end()) {
        // The file already says so: nothing to write (start-up stores values it just read).
        std::string stored;
        // When an earlier save failed, an equal value still goes on, so this save also writes out
        // the pending changes.
        if (!m_unsavedChanges && CCUserDefaultXml::getText(root->children[found->second], &stored) &&
            stored == text) {
            return;
        }
        CCUserDefaultXml::setText(root->children[found->second], text);
    } else {
        CCUserDefaultXml::Node element;
        element.name = pKey;
        CCUserDefaultXml::setText(element, text);
        // A new key is appended, and its position, the last one, is recorded in the index.
        root->children.push_back(std::move(element));
        m_elementIndex.emplace(pKey, root->children.size() - 1);
    }
    // A failed save is logged by the writer and leaves the old file whole; the change stays in the
    // parsed file and goes out with the next save.
    if (saveDocument(*document)) {
        // The stamp is refreshed so this process's own save is not taken for an outside change on
        // the next call.
        m_documentStamp = stampOfFile();
        m_unsavedChanges = false;
    } else {
        m_unsavedChanges = true;
    }
}

}  // namespace q2d
