#pragma once
// The engine's single gateway to files: asset names resolved through search paths and
// resolution folders, whole-file reads, sizes, zip members, directory operations and the
// writable and installation folders. Every path is UTF-8.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/files/CCTypeInfo.h"

namespace q2d {

class CCArray;
class CCDictionary;

class CCFileUtils : public TypeInfo {
public:
    // What the directory operations answer on success; failures answer an errno value.
    static constexpr int ERRNO_SUCCESS = 0;
    // The largest file read whole into memory; the readers of the formats have smaller caps.
    static constexpr uint64_t kMaxWholeFileRead = 1024ull * 1024 * 1024;

    // Created (the platform form) and initialised on first call.
    static CCFileUtils* sharedFileUtils();
    static void purgeFileUtils();

    long getClassTypeInfo() override;
    ~CCFileUtils() override;

    // Forgets every name already resolved.
    virtual void purgeCachedEntries();

    // Reads at most bufferSize bytes into the caller's buffer and answers the count; a count that
    // differs from bufferSize is logged. Null name, mode or buffer answer 0.
    virtual unsigned long getFileData(const char* pszFileName, const char* pszMode, unsigned char* buffer,
                                      unsigned long bufferSize);
    // The whole file in a new buffer (delete[] by the caller), or null after logging.
    virtual unsigned char* getFileData(const char* pszFileName, const char* pszMode, unsigned long* pSize);
    // One member of a zip archive (the archive path is used as given) in a new buffer (delete[]),
    // or null.
    virtual unsigned char* getFileDataFromZip(const char* pszZipFilePath, const char* pszFileName,
                                              unsigned long* pSize);
    // The low 32 bits of the size (logged when the file is larger); 0 for a missing file.
    virtual uint32_t getFileSize(const std::string& filename);
    virtual uint64_t getFileSize64(const std::string& filename);

    // The full path of an asset name, or the name unchanged when no search path holds it.
    virtual std::string fullPathForFilename(const std::string& filename);
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Retains the dictionary (null allowed) and clears the cache.
    virtual void setFilenameLookupDictionary(CCDictionary* pFilenameLookupDict);
    // The relative file's folder followed by the name; valid until the autorelease pool drains.
    virtual const char* fullPathFromRelativeFile(const char* pszFilename, const char* pszRelativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual void addSearchPath(const std::string& path);
    virtual void removeSearchPath(const std::string& path);
    virtual const std::vector<std::string>& getSearchPaths();

    // Private to the user, created when missing, ends in '/'; empty when it cannot be created
    // (the program then saves nothing rather than writing beside itself).
    virtual std::string getWritablePath() = 0;
    virtual std::string getCommonAppDataWritablePath() = 0;
    virtual std::string getInstallationPath() = 0;
    // Directories count as existing; a relative path is taken from the default resource root.
    virtual bool isFileExist(const std::string& strFilePath) = 0;
    virtual bool isAbsolutePath(const std::string& strPath);
    virtual bool isDirectory(const std::string& path);
    // Clears errno first; null when the file cannot be opened.
    virtual FILE* openFile(const std::string& path, const char* mode);
    virtual std::string stripTrailingSlashes(const std::string& path);
    virtual int rename(const std::string& oldPath, const std::string& newPath);
    virtual int remove(const std::string& path);
    // The directory must be empty.
    virtual int removeDirectory(const std::string& path);
    // Bare names of files and folders, "." and ".." left out, in the file system's order.
    virtual std::vector<std::string> getItemsInDirectory(const std::string& path);

    virtual void setPopupNotify(bool bNotify);
    virtual bool isPopupNotify();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename);
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& strDirectory,
                                                           const std::string& strFilename);
    virtual int makeDirectory(const std::string& path);

    // Property lists. The create forms answer one reference owned by the caller, or null.
    virtual CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& filename);
    virtual bool writeToFile(CCDictionary* dict, const std::string& fullPath);
    virtual CCArray* createCCArrayWithContentsOfFile(const std::string& filename);

    // Creates the directory and every missing parent; 0 when it exists afterwards.
    int createDirectories(const std::string& path);
    // Removes a tree without following symbolic links; stops at the first failure.
    int removeDirectoryAndContents(const std::string& path);
    void resetToDefaultPaths();
    void removeAllPaths();
    // Everything up to and including the last '/', or "" when there is none.
    static std::string getDirectoryName(const std::string& path);

protected:
    CCFileUtils();

    // Whether a path is a directory itself, not a link to one (the tree removal never follows links).
    virtual bool isDirectoryNoFollow(const std::string& path);
    std::string normaliseSearchPath(const std::string& path);

    CCDictionary* m_pFilenameLookupDict;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_strDefaultResRootPath;
    std::map<std::string, std::string> m_fullPathCache;

    static CCFileUtils* s_sharedFileUtils;
};

}  // namespace q2d
