#pragma once
// Small zip archives written at test time with minizip's writer.
#include <minizip/zip.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace quorvex_test {

struct ZipEntry {
    std::string name;
    std::string data;
    // A Unix file type and mode for the entry's attributes (S_IFLNK | 0777 for a link); 0 for none.
    unsigned unixMode = 0;
    // Stored without compression, so the bytes can be found (and spoilt) in the archive.
    bool stored = false;
};

inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info {};
        unsigned long versionMadeBy = 20;
        if (entry.unixMode != 0) {
            info.external_fa = static_cast<unsigned long>(entry.unixMode) << 16;
            versionMadeBy |= 3u << 8;  // made on a Unix host
        }
        int err = zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.stored ? 0 : Z_DEFLATED,
                                          entry.stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, versionMadeBy, 0, 0);
        if (err == ZIP_OK && !entry.data.empty()) {
            err = zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        }
        if (err == ZIP_OK) err = zipCloseFileInZip(zip);
        ok = ok && err == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace quorvex_test
