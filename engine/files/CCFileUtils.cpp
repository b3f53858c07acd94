/*
 * Resolves asset names to full paths and reads files for the engine, through one shared instance
 * that is created lazily as the platform subclass. A name passes through the optional lookup
 * dictionary, then every search path is tried with every resolution folder, and hits are cached by
 * the original name. Anything that changes names or paths must clear that cache. Reads go through
 * the virtual openFile and are checked with fstat, and zip members are read with minizip. The base
 * directory primitives report failure, and the recursive create and remove helpers are built only
 * from them, so the subclass supplies the real work.
 */
#include "engine/files/CCFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unzip.h>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/ccFileWriting.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// The one shared instance; null until sharedFileUtils runs and again after purgeFileUtils.
CCFileUtils* CCFileUtils::s_sharedFileUtils = nullptr;

namespace {
// Kept at file scope, so the flag is shared by all instances.
bool s_popupNotify = true;

// The largest zip member read into memory at once.
constexpr uint64_t kMaxZipMemberInMemory = 1024ull * 1024 * 1024;

// Size of an open regular file; false for anything else (a folder opens for reading here).
bool regularFileSize(FILE* file, uint64_t* size) {
    // Checks the descriptor behind the FILE, so the answer is about the file actually opened.
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

void logReadFailure(const char* name) {
    // A null name is shown as empty.
    std::string message = std::string("APK:Get data from file(") + (name ? name : "") + ") failed!";
    CCLog("%s", message.c_str());
}
}  // namespace

CCFileUtils* CCFileUtils::sharedFileUtils() {
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new CCFileUtilsLinux();
        // init runs once, straight after construction, so the search lists are seeded before first
        // use.
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

void CCFileUtils::purgeFileUtils() {
    // Deleting null does nothing, so calling this twice is harmless.
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

long CCFileUtils::getClassTypeInfo() {
    // Computed once, from the hash of the class's readable type name.
    static const long id = static_cast<long>(getHashCodeByString(readableTypeName(typeid(CCFileUtils)).c_str()));
    return id;
}

CCFileUtils::CCFileUtils() : m_pFilenameLookupDict(nullptr) {}

CCFileUtils::~CCFileUtils() {
    if (m_pFilenameLookupDict) m_pFilenameLookupDict->release();
}

bool CCFileUtils::init() {
    // Seeds one search path and the empty resolution, so fullPathForFilename has at least one
    // combination to try.
    m_searchPathArray.push_back(m_strDefaultResRootPath);
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

void CCFileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

unsigned long CCFileUtils::getFileData(const char* pszFileName, const char* pszMode, unsigned char* buffer,
                                       unsigned long bufferSize) {
    if (pszFileName == nullptr || pszMode == nullptr || buffer == nullptr) return 0;
    std::string fullPath = fullPathForFilename(pszFileName);
    unsigned long count = 0;
    if (FILE* file = openFile(fullPath, pszMode)) {
        uint64_t size = 0;
        // Only a regular file is read. A folder or failed open leaves the count at 0. Example: a
        // 60-byte file with bufferSize 100 answers 60 and is logged.
        if (regularFileSize(file, &size)) count = static_cast<unsigned long>(std::fread(buffer, 1, bufferSize, file));
        std::fclose(file);
    }
    if (count != bufferSize) logReadFailure(pszFileName);
    return count;
}

unsigned char* CCFileUtils::getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (pszFileName == nullptr || pszMode == nullptr) {
        logReadFailure(pszFileName);
        return nullptr;
    }
    std::string fullPath = fullPathForFilename(pszFileName);
    FILE* file = openFile(fullPath, pszMode);
    uint64_t size = 0;
    if (file == nullptr || !regularFileSize(file, &size)) {
        if (file) std::fclose(file);
        logReadFailure(pszFileName);
        return nullptr;
    }
    if (size > kMaxWholeFileRead) {
        std::fclose(file);
        CCLog("CCFileUtils: %s is too large to read whole (%llu bytes)", pszFileName,
              static_cast<unsigned long long>(size));
        logReadFailure(pszFileName);
        return nullptr;
    }
    // An empty file still gets a 1-byte buffer, so it answers non-null with size 0.
    unsigned char* data = new (std::nothrow) unsigned char[size > 0 ? size : 1];
    if (data == nullptr) {
        std::fclose(file);
        logReadFailure(pszFileName);
        return nullptr;
    }
    size_t read = std::fread(data, 1, size, file);
    std::fclose(file);
    // Reports the bytes actually read, which can be fewer than the stat size.
    if (pSize) *pSize = static_cast<unsigned long>(read);
    return data;
}

unsigned char* CCFileUtils::getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                               unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (pszZipFilePath == nullptr || *pszZipFilePath == '\0' || pszFileName == nullptr) return nullptr;
    unzFile zip = ccOpenZipArchive(this, pszZipFilePath);
    if (zip == nullptr) {
        CCLog("getFileDataFromZip: could not open the archive %s", ccPrintableName(pszZipFilePath).c_str());
        return nullptr;
    }
    unsigned char* data = nullptr;
    // The do/while(false) lets every failure break to the single unzClose below.
    do {
        // The final 1 asks minizip for a case-sensitive name match.
        if (unzLocateFile(zip, pszFileName, 1) != UNZ_OK) break;
        char name[260];
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (info.uncompressed_size > kMaxZipMemberInMemory) {
            CCLog("getFileDataFromZip: %s is too large", ccPrintableName(pszFileName).c_str());
            break;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        size_t size = static_cast<size_t>(info.uncompressed_size);
        data = new (std::nothrow) unsigned char[size > 0 ? size : 1];
        size_t done = 0;
        while (data != nullptr && done < size) {
            // The read length is unsigned, so reads go in chunks of at most 1 MiB. For example,
            // 2.5 MiB is read as 1, 1 and 0.5 MiB.
            unsigned chunk = static_cast<unsigned>(std::min<size_t>(size - done, 1u << 20));
            int n = unzReadCurrentFile(zip, data + done, chunk);
            // Zero means end of data and negative means an error. Either way done falls short and
            // the buffer is discarded below.
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // The close also checks the member's CRC once it has been read whole.
        int closed = unzCloseCurrentFile(zip);
        // Any failure, including a bad CRC reported by the close, frees the buffer and answers
        // null.
        if (data == nullptr || done != size || closed != UNZ_OK) {
            delete[] data;
            data = nullptr;
            break;
        }
        if (pSize) *pSize = static_cast<unsigned long>(size);
    } while (false);
    unzClose(zip);
    return data;
}

uint64_t CCFileUtils::getFileSize64(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    FILE* file = openFile(fullPath, "rb");
    if (file == nullptr) return 0;
    uint64_t size = 0;
    // A folder or other non-regular file reports 0.
    if (!regularFileSize(file, &size)) size = 0;
    std::fclose(file);
    return size;
}

uint32_t CCFileUtils::getFileSize(const std::string& filename) {
    uint64_t size = getFileSize64(filename);
    // Example: a 5 GiB file (0x140000000) is logged and answers 0x40000000, which is 1 GiB.
    if ((size >> 32) != 0) {
        CCLog("CCFileUtils::getFileSize() file size greater than max unsigned long for %s", filename.c_str());
    }
    return static_cast<uint32_t>(size);
}

std::string CCFileUtils::fullPathForFilename(const std::string& filename) {
    // Absolute paths are answered as given and never cached.
    if (isAbsolutePath(filename)) return filename;
    auto cached = m_fullPathCache.find(filename);
    if (cached != m_fullPathCache.end()) return cached->second;

    std::string lookupName = getNewFilename(filename);
    // Search paths form the outer loop, so an earlier path beats a better resolution in a later
    // one. With paths "/r/" and "/s/", order "hd/" then "", and name "a.png", the tries are
    // /r/hd/a.png, /r/a.png, /s/hd/a.png, /s/a.png.
    for (const std::string& searchPath : m_searchPathArray) {
        for (const std::string& resolution : m_searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(lookupName, resolution, searchPath);
            if (!fullPath.empty()) {
                m_fullPathCache[filename] = fullPath;
                return fullPath;
            }
        }
    }
    // Misses are not cached, so every lookup of a missing name searches again.
    return filename;
}

std::string CCFileUtils::getNewFilename(const std::string& filename) {
    if (m_pFilenameLookupDict != nullptr) {
        if (auto* mapped = dynamic_cast<CCString*>(m_pFilenameLookupDict->objectForKey(filename))) {
            // An empty mapping is ignored and the name is kept.
            if (mapped->length() > 0) return mapped->getString();
        }
    }
    return filename;
}

std::string CCFileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
    std::string directory;
    std::string file = filename;
    size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        directory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    // The resolution folder goes between the directory part and the file. For example, "ui/b.png"
    // with "hd/" under "/r/" gives "/r/ui/hd/b.png".
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                            const std::string& strFilename) {
    std::string path = strDirectory + strFilename;
    // An empty string means absent, which tells fullPathForFilename to keep searching.
    return isFileExist(path) ? path : std::string();
}

void CCFileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    std::string fullPath = fullPathForFilename(filename);
    // fullPathForFilename answers the name itself on a miss, so this is empty only for an empty
    // name.
    if (fullPath.empty()) return;
    CCDictionary* dict = createCCDictionaryWithContentsOfFile(fullPath);
    if (dict == nullptr) return;
    long version = 0;
    if (auto* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey("metadata"))) {
        if (auto* value = dynamic_cast<CCString*>(metadata->objectForKey("version"))) version = value->intValue();
    }
    // A missing metadata.version reads as 0 and is rejected. Only version 1 is accepted.
    if (version != 1) {
        CCLog("q2d: ERROR: Invalid filenameLookup dictionary version: %ld. Filename: %s", version, filename.c_str());
    } else {
        // A missing or non-dictionary "filenames" entry passes null, which clears the lookup.
        setFilenameLookupDictionary(dynamic_cast<CCDictionary*>(dict->objectForKey("filenames")));
    }
    // Safe to release here, since the setter has already retained the inner dictionary.
    dict->release();
}

void CCFileUtils::setFilenameLookupDictionary(CCDictionary* pFilenameLookupDict) {
    m_fullPathCache.clear();
    // Retaining before releasing keeps a dictionary alive when it is set again. The cache is
    // cleared above because mapped names change what resolves.
    if (pFilenameLookupDict) pFilenameLookupDict->retain();
    if (m_pFilenameLookupDict) m_pFilenameLookupDict->release();
    m_pFilenameLookupDict = pFilenameLookupDict;
}

const char* CCFileUtils::fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile) {
    std::string relative = pszRelativeFile ? pszRelativeFile : "";
    // With no '/' in the relative file, npos + 1 wraps to 0 and only the name is kept. Example:
    // "ui/menu.plist" with "a.png" gives "ui/a.png".
    std::string path = relative.substr(0, relative.rfind('/') + 1) + getNewFilename(pszFilename ? pszFilename : "");
    return CCString::create(path)->getCString();
}

std::string CCFileUtils::normaliseSearchPath(const std::string& path) {
    std::string normalised = path;
    // Example: "hd" with root "/res/" becomes "/res/hd/". An empty path becomes the root itself.
    if (!isAbsolutePath(normalised)) normalised = m_strDefaultResRootPath + normalised;
    if (!normalised.empty() && normalised.back() != '/') normalised += '/';
    return normalised;
}

void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    m_fullPathCache.clear();
    m_searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    for (std::string order : searchResolutionsOrder) {
        if (order.empty()) {
            hasEmpty = true;
        } else if (order.back() != '/') {
            order += '/';
        }
        m_searchResolutionsOrderArray.push_back(order);
    }
    // The empty resolution is appended when missing, so the unqualified location is always tried,
    // last unless listed earlier.
    if (!hasEmpty) m_searchResolutionsOrderArray.push_back("");
}

// The order is appended as given, with no '/' added and the cache left as is.
void CCFileUtils::addSearchResolutionsOrder(const std::string& order) { m_searchResolutionsOrderArray.push_back(order); }

const std::vector<std::string>& CCFileUtils::getSearchResolutionsOrder() { return m_searchResolutionsOrderArray; }

void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    bool hasRoot = false;
    for (const std::string& path : searchPaths) {
        std::string normalised = normaliseSearchPath(path);
        if (normalised == m_strDefaultResRootPath) hasRoot = true;
        m_searchPathArray.push_back(normalised);
    }
    // The default root is appended when not listed, so it is always searched, last unless placed
    // earlier.
    if (!hasRoot) m_searchPathArray.push_back(m_strDefaultResRootPath);
}

// The cache is not cleared and duplicates are allowed, so names already resolved keep their paths
// until purgeCachedEntries.
void CCFileUtils::addSearchPath(const std::string& path) { m_searchPathArray.push_back(normaliseSearchPath(path)); }

void CCFileUtils::removeSearchPath(const std::string& path) {
    std::string normalised = normaliseSearchPath(path);
    auto found = std::find(m_searchPathArray.begin(), m_searchPathArray.end(), normalised);
    // Only the first matching entry is removed.
    if (found != m_searchPathArray.end()) m_searchPathArray.erase(found);
}

const std::vector<std::string>& CCFileUtils::getSearchPaths() { return m_searchPathArray; }

void CCFileUtils::resetToDefaultPaths() {
    m_fullPathCache.clear();
    // Resolution orders are left untouched.
    m_searchPathArray.assign(1, m_strDefaultResRootPath);
}

// With no search paths, relative names resolve to themselves unless cached.
void CCFileUtils::removeAllPaths() { m_searchPathArray.clear(); }

bool CCFileUtils::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

// The base primitives report failure (false, null, EINVAL, empty), so reading and directory work
// need the platform subclass.
bool CCFileUtils::isDirectory(const std::string& path) { return false; }

bool CCFileUtils::isDirectoryNoFollow(const std::string& path) { return isDirectory(path); }

FILE* CCFileUtils::openFile(const std::string& path, const char* mode) { return nullptr; }

std::string CCFileUtils::stripTrailingSlashes(const std::string& path) { return path; }

int CCFileUtils::rename(const std::string& oldPath, const std::string& newPath) { return EINVAL; }

int CCFileUtils::remove(const std::string& path) { return EINVAL; }

int CCFileUtils::removeDirectory(const std::string& path) { return EINVAL; }

int CCFileUtils::makeDirectory(const std::string& path) { return EINVAL; }

std::vector<std::string> CCFileUtils::getItemsInDirectory(const std::string& path) { return {}; }

void CCFileUtils::setPopupNotify(bool bNotify) { s_popupNotify = bNotify; }

bool CCFileUtils::isPopupNotify() { return s_popupNotify; }

std::string CCFileUtils::getDirectoryName(const std::string& path) {
    size_t slash = path.rfind('/');
    // Example: "a/b/c.txt" gives "a/b/", and "/x" gives "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int CCFileUtils::createDirectories(const std::string& path) {
    std::string stripped = stripTrailingSlashes(path);
    if (isDirectory(stripped)) return ERRNO_SUCCESS;
    // Creation is tried first; the parents are walked only when it fails for lack of a parent.
    int result = makeDirectory(stripped);
    // A parent that is missing, or (here) one that is a file: settle the parent first.
    if (result == ENOENT || result == ENOTDIR) {
        size_t separator = stripped.rfind('/');
        // A relative name with no '/' has no parent to create.
        if (separator == std::string::npos) return EINVAL;
        // The parent of "/a" is "/" itself. For example, "/t/a/b" with only "/t" present creates
        // "/t/a" and then "/t/a/b".
        std::string parent = separator == 0 ? std::string("/") : stripped.substr(0, separator);
        int parentResult = createDirectories(parent);
        if (parentResult != ERRNO_SUCCESS) return parentResult;
        return makeDirectory(stripped);
    }
    // An existing file of that name answers EEXIST; only an existing directory counts as success.
    if (result == EEXIST) return isDirectory(stripped) ? ERRNO_SUCCESS : EEXIST;
    return result;
}

int CCFileUtils::removeDirectoryAndContents(const std::string& path) {
    std::string stripped = stripTrailingSlashes(path);
    // A link in place of the folder goes alone; what it points to is not part of the tree.
    if (!isDirectoryNoFollow(stripped) && isDirectory(stripped)) return remove(stripped);
    // Children are removed depth first, before the directory, because removeDirectory needs it
    // empty.
    for (const std::string& item : getItemsInDirectory(stripped)) {
        std::string itemPath = stripped + "/" + item;
        // Links and files are removed as single items, so linked folders are not descended into.
        int result = isDirectoryNoFollow(itemPath) ? removeDirectoryAndContents(itemPath) : remove(itemPath);
        if (result != ERRNO_SUCCESS) return result;
    }
    return removeDirectory(stripped);
}

}  // namespace q2d
