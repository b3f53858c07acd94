#pragma once
// The file utilities on this host: POSIX calls over UTF-8 paths, the writable folder under
// $XDG_DATA_HOME and the installation folder beside the program.
#include "engine/files/CCFileUtils.h"

namespace q2d {

class CCFileUtilsLinux : public CCFileUtils {
public:
    ~CCFileUtilsLinux() override;

    // The application-data sub-directory of the writable path; set once, before first use.
    static void setApplicationDataSubDir(const std::string& subDirectory);

    bool init() override;
    // $XDG_DATA_HOME (default ~/.local/share) + the sub-directory (or, without one, the program's
    // name) + '/', created 0700; the installation folder when no home can be found.
    std::string getWritablePath() override;
    // This host has no folder shared by all users that they may write: the user's own.
    std::string getCommonAppDataWritablePath() override;
    std::string getInstallationPath() override;
    bool isFileExist(const std::string& strFilePath) override;
    bool isAbsolutePath(const std::string& strPath) override;
    bool isDirectory(const std::string& path) override;
    FILE* openFile(const std::string& path, const char* mode) override;
    std::string stripTrailingSlashes(const std::string& path) override;
    int rename(const std::string& oldPath, const std::string& newPath) override;
    // Files and links only, never a folder.
    int remove(const std::string& path) override;
    int removeDirectory(const std::string& path) override;
    std::vector<std::string> getItemsInDirectory(const std::string& path) override;
    int makeDirectory(const std::string& path) override;

protected:
    CCFileUtilsLinux();
    bool isDirectoryNoFollow(const std::string& path) override;

    friend class CCFileUtils;
};

// The name start-up code uses for the platform form.
using CCFileUtilsWin32 = CCFileUtilsLinux;

}  // namespace q2d
