#pragma once
// The engine's persistent key-value store: typed values under string keys, kept in
// "UserDefault.xml" in the writable directory (root "userDefaultRoot", one child element per key,
// the value as text). A key is read from the file once and then served from a cache per type;
// every change is written at once. A slave process switches the file off and keeps everything in
// memory.
#include <memory>
#include <string>
#include <unordered_map>

namespace q2d {

class CCUserDefaultXml;

class CCUserDefault {
public:
    ~CCUserDefault();

    bool getBoolForKey(const std::string& key);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key);
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key);
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key);
    double getDoubleForKey(const std::string& key, double defaultValue);
    std::string getStringForKey(const std::string& key);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Every set is already written; nothing to do.
    void flush();

    static CCUserDefault* sharedUserDefault();
    // Destroys the store and its caches; the next sharedUserDefault reads the file afresh.
    static void purgeSharedUserDefault();
    // Keeps settings in memory only, for the rest of the process.
    static void disableBackendStorage();
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();
    static bool createXMLFile();

private:
    CCUserDefault();

    bool backendGetBoolForKey(const char* pKey, bool defaultValue);
    int backendGetIntegerForKey(const char* pKey, int defaultValue);
    float backendGetFloatForKey(const char* pKey, float defaultValue);
    double backendGetDoubleForKey(const char* pKey, double defaultValue);
    std::string backendGetStringForKey(const char* pKey, const std::string& defaultValue);
    void backendSetBoolForKey(const char* pKey, bool value);
    void backendSetIntegerForKey(const char* pKey, int value);
    void backendSetFloatForKey(const char* pKey, float value);
    void backendSetDoubleForKey(const char* pKey, double value);
    void backendSetStringForKey(const char* pKey, const std::string& value);

    enum class LoadResult { kLoaded, kMissing, kUnreadable, kBroken };
    // Reads and parses the file. A file that cannot be parsed is moved aside under a name of its
    // own (never rewritten, never over an earlier copy) and an empty one takes its place; a file
    // that cannot be read, is too large, or cannot be moved aside is left alone (kUnreadable).
    static LoadResult loadDocument(CCUserDefaultXml& document);
    static bool setBrokenFileAside();
    // Removes temporary files that an interrupted save left beside the settings file.
    static void removeLeftoverTemporaries();

    // Identifies one version of the file on disk, so a file changed by someone else is read again.
    struct FileStamp {
        bool present = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const FileStamp& other) const = default;
    };
    static FileStamp stampOfFile();
    // The parsed file, read once and then kept while the file on disk stays the same; null while
    // the file cannot be used (then nothing is written to it either).
    CCUserDefaultXml* currentDocument();
    void adoptDocument(std::unique_ptr<CCUserDefaultXml> document);
    static bool saveDocument(const CCUserDefaultXml& document);
    // The key's text in the file, when it is there.
    bool backendGetText(const char* pKey, std::string* text);
    void backendSetText(const char* pKey, const std::string& text);
    static void initXMLFilePath();

    std::unordered_map<std::string, bool> m_boolCache;
    std::unordered_map<std::string, int> m_integerCache;
    std::unordered_map<std::string, float> m_floatCache;
    std::unordered_map<std::string, double> m_doubleCache;
    std::unordered_map<std::string, std::string> m_stringCache;

    std::unique_ptr<CCUserDefaultXml> m_document;
    // Position of each key's first element among the root's children.
    std::unordered_map<std::string, size_t> m_elementIndex;
    FileStamp m_documentStamp;
    bool m_documentChecked = false;
    // The parsed file holds a change that a failed save did not write.
    bool m_unsavedChanges = false;

    static CCUserDefault* m_spUserDefault;
    static std::string m_sFilePath;
    static bool m_sbIsFilePathInitialized;
    static bool m_sbIsBackendStorageEnabled;
};

}  // namespace q2d
