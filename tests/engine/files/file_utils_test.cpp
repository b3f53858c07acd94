/*
 * Exercises the engine's Linux file utilities: search order and its cache, how search-path lists
 * are normalised, filename lookup dictionaries, whole-file and buffered reads, sizes past 32 bits,
 * folder creation and removal, the writable folder, and readers handed a folder. Each test gets
 * its own scratch folder and data home from FilesTest and reaches the shared utilities through
 * utils(). ProbingFileUtils is a separate instance whose recorded existence checks expose the
 * exact order of a lookup. Many checks compare log text captured from standard output, so expected
 * messages must match exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/ZipUtils.h"
#include "engine/platform/CCPlatformPaths.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/files/zip_fixture.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

// The platform form, recording every existence probe.
class ProbingFileUtils : public CCFileUtilsLinux {
public:
    // The instance is built directly rather than through sharedFileUtils(), so it calls init()
    // itself before any lookup runs.
    ProbingFileUtils() { init(); }
    // Appends the path before delegating, so probes lists every candidate in the order the lookup
    // tried it, while the answer stays the platform's own.
    bool isFileExist(const std::string& path) override {
        probes.push_back(path);
        return CCFileUtilsLinux::isFileExist(path);
    }
    std::vector<std::string> probes;
};

class FileUtilsTest : public FilesTest {
protected:
    // Parent folders are made first because writeFile's ofstream creates no directories; a failed
    // creation is fatal but only returns from this helper.
    void makeFile(const std::string& relative, const std::string& content = "x") {
        std::string path = scratch(relative);
        ASSERT_EQ(utils()->createDirectories(CCFileUtils::getDirectoryName(path)), 0);
        writeFile(path, content);
    }
};

// Search paths gain a trailing slash and the installation root is appended last; the resolution
// order gains an empty entry that stands for the plain folder.
TEST_F(FileUtilsTest, SearchPathsThenResolutionFoldersInOrder) {
    ProbingFileUtils files;
    files.setSearchPaths({scratch("A"), scratch("B")});
    files.setSearchResolutionsOrder({"hd"});
    std::string root = files.getInstallationPath();
    ASSERT_EQ(files.getSearchPaths(), (std::vector<std::string>{scratch("A/"), scratch("B/"), root}));
    ASSERT_EQ(files.getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));

    // Nothing there: every combination is tried, and the name comes back unchanged.
    EXPECT_EQ(files.fullPathForFilename("x/y.png"), "x/y.png");
    // Three search paths times two resolution entries give six probes: the search path is the
    // outer loop, and each resolution folder is inserted between the name's directory part and its
    // file name.
    EXPECT_EQ(files.probes, (std::vector<std::string>{scratch("A/x/hd/y.png"), scratch("A/x/y.png"),
                                                      scratch("B/x/hd/y.png"), scratch("B/x/y.png"),
                                                      root + "x/hd/y.png", root + "x/y.png"}));

    // The first hit in that order wins: a plain file of A before a resolution file of B.
    makeFile("B/x/hd/y.png");
    // B/x/hd/y.png already exists, but A is the earlier search path, so A's plain file is found
    // first.
    makeFile("A/x/y.png");
    EXPECT_EQ(files.fullPathForFilename("x/y.png"), scratch("A/x/y.png"));
    makeFile("A/x/hd/y.png");
    // The previous answer is cached, so without the purge the lookup would keep returning
    // A/x/y.png after the hd file appears.
    files.purgeCachedEntries();
    EXPECT_EQ(files.fullPathForFilename("x/y.png"), scratch("A/x/hd/y.png"));

    // An absolute name is neither searched nor cached.
    files.probes.clear();
    EXPECT_EQ(files.fullPathForFilename("/abs/a.png"), "/abs/a.png");
    EXPECT_TRUE(files.probes.empty());
}

// For each call, a fresh instance caches a hit, the file is deleted, and the cached answer is
// shown to survive; the call then either keeps or drops that cached answer.
TEST_F(FileUtilsTest, CachedAnswerSurvivesAddSearchPathButNotTheClearingCalls) {
    makeFile("A/a.png");
    // B/a.png exists so that the setSearchPaths case finds a different file instead of reusing the
    // cached one.
    makeFile("B/a.png");
    struct Case {
        const char* name;
        std::function<void(CCFileUtils&)> call;
        bool clears;
    };
    const Case cases[] = {
        {"addSearchPath", [&](CCFileUtils& f) { f.addSearchPath(scratch("B")); }, false},
        {"addSearchResolutionsOrder", [](CCFileUtils& f) { f.addSearchResolutionsOrder("hd/"); }, false},
        {"removeAllPaths", [](CCFileUtils& f) { f.removeAllPaths(); }, false},
        {"purgeCachedEntries", [](CCFileUtils& f) { f.purgeCachedEntries(); }, true},
        {"setSearchPaths", [&](CCFileUtils& f) { f.setSearchPaths({scratch("B")}); }, true},
        {"setSearchResolutionsOrder", [](CCFileUtils& f) { f.setSearchResolutionsOrder({}); }, true},
        {"resetToDefaultPaths", [](CCFileUtils& f) { f.resetToDefaultPaths(); }, true},
        {"setFilenameLookupDictionary", [](CCFileUtils& f) { f.setFilenameLookupDictionary(nullptr); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recreated on every pass because the previous pass unlinked it.
        makeFile("A/a.png");
        ProbingFileUtils files;
        files.setSearchPaths({scratch("A")});
        ASSERT_EQ(files.fullPathForFilename("a.png"), scratch("A/a.png"));
        // Gone from the disk, still answered from the cache.
        ::unlink(scratch("A/a.png").c_str());
        EXPECT_EQ(files.fullPathForFilename("a.png"), scratch("A/a.png"));
        c.call(files);
        if (c.clears) {
            // A cleared cache forces a fresh search: A/a.png is gone, so the answer becomes
            // B/a.png for the setSearchPaths case and the unchanged name for the rest.
            EXPECT_NE(files.fullPathForFilename("a.png"), scratch("A/a.png"));
        } else {
            EXPECT_EQ(files.fullPathForFilename("a.png"), scratch("A/a.png"));
        }
    }
}

TEST_F(FileUtilsTest, SearchPathListsAreNormalised) {
    std::string root = utils()->getInstallationPath();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');

    utils()->setSearchPaths({});
    EXPECT_EQ(utils()->getSearchPaths(), std::vector<std::string>{root});
    // A relative path hangs off the root; the root given explicitly is not appended again.
    utils()->setSearchPaths({"assets", root, "/abs/dir/"});
    EXPECT_EQ(utils()->getSearchPaths(), (std::vector<std::string>{root + "assets/", root, "/abs/dir/"}));
    utils()->addSearchPath("assets");
    // addSearchPath appended a second root + "assets/"; removing "assets/" drops only the first
    // match, so the appended copy is left at the end.
    utils()->removeSearchPath("assets/");
    EXPECT_EQ(utils()->getSearchPaths(), (std::vector<std::string>{root, "/abs/dir/", root + "assets/"}));
    // An unknown path leaves the list untouched.
    utils()->removeSearchPath("/not/there");
    EXPECT_EQ(utils()->getSearchPaths().size(), 3u);
    utils()->resetToDefaultPaths();
    EXPECT_EQ(utils()->getSearchPaths(), std::vector<std::string>{root});

    // "hd" gains a slash, the empty entry stays empty, and "sd/" keeps its single slash.
    utils()->setSearchResolutionsOrder({"hd", "", "sd/"});
    EXPECT_EQ(utils()->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "", "sd/"}));

    EXPECT_TRUE(utils()->isAbsolutePath("/data/a.png"));
    EXPECT_FALSE(utils()->isAbsolutePath("data/a.png"));
    // A drive-letter form is not absolute on this platform.
    EXPECT_FALSE(utils()->isAbsolutePath("C:\\data\\a.png"));
    // The name is resolved against the folder of the second argument; when that argument has no
    // folder part, the name comes back unchanged.
    EXPECT_STREQ(utils()->fullPathFromRelativeFile("b.png", "/dir/sub/a.plist"), "/dir/sub/b.png");
    EXPECT_STREQ(utils()->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
}

// Only metadata version 1 is accepted: a version 2 dictionary is logged as invalid and never
// installed.
TEST_F(FileUtilsTest, FilenameLookupDictionaryRedirectsNames) {
    makeFile("A/real.png");
    const char* plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>metadata</key><dict><key>version</key><integer>%d</integer></dict>"
        "<key>filenames</key><dict><key>alias.png</key><string>real.png</string></dict>"
        "</dict></plist>";
    char text[512];
    // The template's %d receives the version; 512 bytes hold the filled text.
    std::snprintf(text, sizeof(text), plist, 2);
    writeFile(scratch("A/lookup2.plist"), text);
    std::snprintf(text, sizeof(text), plist, 1);
    writeFile(scratch("A/lookup1.plist"), text);
    utils()->setSearchPaths({scratch("A")});

    std::string log = captureLog([&] { utils()->loadFilenameLookupDictionaryFromFile("lookup2.plist"); });
    EXPECT_NE(log.find("q2d: ERROR: Invalid filenameLookup dictionary version: 2. Filename: lookup2.plist"),
              std::string::npos);
    // The rejected dictionary left no mapping, so the alias comes back unchanged.
    EXPECT_EQ(utils()->fullPathForFilename("alias.png"), "alias.png");

    utils()->loadFilenameLookupDictionaryFromFile("lookup1.plist");
    // The alias is mapped to real.png, which is then found through search path A.
    EXPECT_EQ(utils()->fullPathForFilename("alias.png"), scratch("A/real.png"));
}

TEST_F(FileUtilsTest, ReadingWholeFilesAndIntoBuffers) {
    std::string sixty(60, 'q');
    writeFile(scratch("sixty.bin"), sixty);

    // Preset to 99 so the check shows that the read overwrote it with the file's length.
    unsigned long size = 99;
    unsigned char* data = utils()->getFileData(scratch("sixty.bin").c_str(), "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), sixty);
    // The returned buffer belongs to the caller and is released with delete[].
    delete[] data;

    unsigned char buffer[100] = {};
    unsigned long count = 0;
    // The buffer form reads at most the given count; a 60-byte file asked for 100 still returns 60
    // yet logs the same failure line.
    std::string log = captureLog([&] { count = utils()->getFileData(scratch("sixty.bin").c_str(), "rb", buffer, 100); });
    EXPECT_EQ(count, 60u);
    EXPECT_NE(log.find("APK:Get data from file(" + scratch("sixty.bin") + ") failed!"), std::string::npos);
    // A null name reads nothing and returns 0.
    EXPECT_EQ(utils()->getFileData(nullptr, "rb", buffer, 100), 0u);

    // Missing files and folders are refused with the same message.
    for (const std::string& name : {scratch("missing.bin"), scratch()}) {
        // Preset to 7 to show the size is reset to 0 on refusal.
        size = 7;
        log = captureLog([&] { data = utils()->getFileData(name.c_str(), "rb", &size); });
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_NE(log.find("APK:Get data from file(" + name + ") failed!"), std::string::npos);
    }
}

// ftruncate makes a sparse file of 2^32 + 10 bytes without writing any data; filesystems that
// refuse it skip the test.
TEST_F(FileUtilsTest, SizesBeyondFourGigabytes) {
    std::string path = scratch("sparse.bin");
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const uint64_t big = (uint64_t{1} << 32) + 10;
    bool sparse = ::ftruncate(fd, static_cast<off_t>(big)) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse files here";

    EXPECT_EQ(utils()->getFileSize64(path), big);
    uint32_t low = 0;
    std::string log = captureLog([&] { low = utils()->getFileSize(path); });
    // The 32-bit size keeps only the low bits: 4294967306 mod 2^32 = 10, and a warning naming the
    // file is logged.
    EXPECT_EQ(low, 10u);
    EXPECT_NE(log.find("CCFileUtils::getFileSize() file size greater than max unsigned long for " + path),
              std::string::npos);
    // A missing file has size 0 in both widths.
    EXPECT_EQ(utils()->getFileSize(scratch("missing")), 0u);
    EXPECT_EQ(utils()->getFileSize64(scratch("missing")), 0u);
}

// Results are errno-style codes: 0 on success, EEXIST for an existing folder or for a regular file
// anywhere on the path.
TEST_F(FileUtilsTest, CreateDirectoriesAndItsErrors) {
    std::string base = scratch("a");
    ASSERT_EQ(utils()->makeDirectory(base), 0);
    EXPECT_EQ(utils()->makeDirectory(base), EEXIST);

    // A trailing slash is accepted, and repeating the call on an existing tree still returns 0.
    EXPECT_EQ(utils()->createDirectories(base + "/b/c/"), 0);
    EXPECT_TRUE(utils()->isDirectory(base + "/b/c"));
    EXPECT_EQ(utils()->createDirectories(base + "/b/c"), 0);

    writeFile(base + "/file", "x");
    EXPECT_EQ(utils()->createDirectories(base + "/file/c"), EEXIST);
    EXPECT_EQ(utils()->createDirectories(base + "/file"), EEXIST);
    EXPECT_EQ(utils()->stripTrailingSlashes("/x/y///"), "/x/y");
    // Trailing slashes are stripped, but a lone root slash is kept.
    EXPECT_EQ(utils()->stripTrailingSlashes("/"), "/");
}

// A folder link and a file link inside the tree must be removed as links, leaving their targets
// outside untouched.
TEST_F(FileUtilsTest, RemovingATreeNeverFollowsLinksOutOfIt) {
    std::string outside = scratch("outside");
    ASSERT_EQ(utils()->createDirectories(outside + "/deep"), 0);
    writeFile(outside + "/keep.txt", "keep");
    writeFile(outside + "/deep/keep.txt", "keep");

    std::string tree = scratch("tree");
    ASSERT_EQ(utils()->createDirectories(tree + "/sub/subsub"), 0);
    writeFile(tree + "/a.txt", "a");
    writeFile(tree + "/sub/subsub/b.txt", "b");
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/sub/linked_dir").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (tree + "/linked_file").c_str()), 0);

    std::vector<std::string> items = utils()->getItemsInDirectory(tree);
    std::sort(items.begin(), items.end());
    // Only direct entry names are listed, without . or ..; sorting makes the comparison
    // independent of directory order.
    EXPECT_EQ(items, (std::vector<std::string>{"a.txt", "linked_file", "sub"}));

    EXPECT_EQ(utils()->removeDirectoryAndContents(tree), 0);
    EXPECT_FALSE(pathExists(tree));
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
    EXPECT_EQ(readFile(outside + "/deep/keep.txt"), "keep");

    // A link in place of the tree goes alone.
    ASSERT_EQ(::symlink(outside.c_str(), scratch("tree_link").c_str()), 0);
    // Given a link to a folder, even with a trailing slash, only the link itself is removed.
    EXPECT_EQ(utils()->removeDirectoryAndContents(scratch("tree_link") + "/"), 0);
    EXPECT_FALSE(pathExists(scratch("tree_link")));
    EXPECT_EQ(readFile(outside + "/deep/keep.txt"), "keep");

    EXPECT_EQ(utils()->removeDirectoryAndContents(scratch("never_there")), ENOENT);
}

// rename and remove return errno-style codes; remove refuses a directory, which removeDirectory
// takes.
TEST_F(FileUtilsTest, RenameRemoveAndOpen) {
    writeFile(scratch("one"), "1");
    EXPECT_EQ(utils()->rename(scratch("one"), scratch("two")), 0);
    EXPECT_EQ(readFile(scratch("two")), "1");
    EXPECT_EQ(utils()->rename(scratch("one"), scratch("three")), ENOENT);
    EXPECT_EQ(utils()->remove(scratch("two")), 0);
    EXPECT_EQ(utils()->remove(scratch("two")), ENOENT);
    ASSERT_EQ(utils()->makeDirectory(scratch("d")), 0);
    EXPECT_NE(utils()->remove(scratch("d")), 0);
    EXPECT_EQ(utils()->removeDirectory(scratch("d")), 0);
    // A failed open returns null and leaves errno at ENOENT.
    EXPECT_EQ(utils()->openFile(scratch("nothing"), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// The writable folder is the data home plus the configured subfolder and a slash, created with
// mode 0700.
TEST_F(FileUtilsTest, WritablePathIsPrivateUnderTheDataHome) {
    std::string path = utils()->getWritablePath();
    EXPECT_EQ(path, writable());
    EXPECT_EQ(permissions(path), 0700u);

    // Without a sub-directory the program's own name stands in.
    CCFileUtilsLinux::setApplicationDataSubDir("");
    std::string fallback = utils()->getWritablePath();
    EXPECT_EQ(fallback, data_.path() + "/test_engine_files/");
    EXPECT_EQ(permissions(fallback), 0700u);
    // Restored so that the remaining checks use the fixture's folder again.
    CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");

    // A folder of ours left wider by an older build is narrowed.
    ASSERT_EQ(::chmod(writable().c_str(), 0755), 0);
    std::string log = captureLog([&] { EXPECT_EQ(utils()->getWritablePath(), writable()); });
    EXPECT_EQ(permissions(writable()), 0700u);
    EXPECT_NE(log.find("Narrowed the permissions of " + writable().substr(0, writable().size() - 1) + " from 755 to 700"),
              std::string::npos) << log;

    EXPECT_EQ(utils()->getInstallationPath(), platform::installationDirectory());
    EXPECT_NE(utils()->getClassTypeInfo(), 0);
    // The class type info equals the type hash of the class's full name.
    EXPECT_EQ(utils()->getClassTypeInfo(),
              static_cast<long>(TypeInfo::getHashCodeByString("class q2d::CCFileUtils")));
}

TEST_F(FileUtilsTest, WithoutAWritableFolderNothingIsSaved) {
    // A file where the data home should be: the folder cannot be created.
    writeFile(scratch("home"), "a file");
    // The data home now points at a regular file, so creating the Quorvex folder beneath it fails
    // and the writable path is empty.
    ScopedDataHome blocked(scratch("home"));
    ::testing::internal::CaptureStderr();
    std::string log = captureLog([&] { EXPECT_EQ(utils()->getWritablePath(), ""); });
    std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string said = "the writable folder " + scratch("home") + "/Quorvex/ cannot be created";
    // The message reaches both the log and stderr; the log sentence starts with a capital, so
    // "the" is cut off and "The" is put in its place.
    EXPECT_NE(log.find("The" + said.substr(3)), std::string::npos) << log;
    EXPECT_NE(errors.find(said), std::string::npos) << errors;

    // The threadsafe style runs the child by re-executing the test binary; the child shows the
    // settings store keeps values in memory and writes UserDefault.xml neither in the working
    // folder nor in the installation folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Switching the store's file off lasts for the process, so it runs in a child of its own.
    EXPECT_EXIT(
        {
            CCUserDefault* store = CCUserDefault::sharedUserDefault();
            store->setIntegerForKey("volume", 3);
            bool ok = store->getIntegerForKey("volume") == 3 && !pathExists("UserDefault.xml") &&
                      !pathExists(utils()->getInstallationPath() + "UserDefault.xml");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each reader is handed the scratch folder itself; each must refuse it and log at least one line.
TEST_F(FileUtilsTest, AFolderGivenToAnyReaderIsALoggedError) {
    const std::string folder = scratch();
    struct Case {
        const char* reader;
        std::function<bool()> refuses;
    } cases[] = {
        {"getFileData", [&] {
             unsigned long size = 0;
             return utils()->getFileData(folder.c_str(), "rb", &size) == nullptr;
         }},
        {"gzip", [&] {
             unsigned char* out = nullptr;
             // Refusal means a result of -1 with the output pointer still null.
             return ZipUtils::ccInflateGZipFile(folder.c_str(), &out) == -1 && out == nullptr;
         }},
        {"ccz", [&] {
             unsigned char* out = nullptr;
             return ZipUtils::ccInflateCCZFile(folder.c_str(), &out) == -1 && out == nullptr;
         }},
        {"string", [&] { return CCString::createWithContentsOfFile(folder.c_str()) == nullptr; }},
        {"property list", [&] { return utils()->createCCDictionaryWithContentsOfFile(folder) == nullptr; }},
        {"zip", [&] { return !ZipFile(folder).isOpen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        bool refused = false;
        std::string log = captureLog([&] { refused = c.refuses(); });
        EXPECT_TRUE(refused);
        EXPECT_NE(log, "");
    }
}

TEST_F(FileUtilsTest, ReadsOneMemberOutOfAZip) {
    std::string zip = scratch("pack.zip");
    // The archive holds an explicit folder entry, a short member and a 5000-byte member.
    ASSERT_TRUE(writeZip(zip, {{"dir/", ""}, {"dir/m.txt", "member text"}, {"other.bin", std::string(5000, 'z')}}));

    unsigned long size = 0;
    unsigned char* data = utils()->getFileDataFromZip(zip.c_str(), "dir/m.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "member text");
    delete[] data;

    data = utils()->getFileDataFromZip(zip.c_str(), "other.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5000u);
    delete[] data;

    size = 3;
    EXPECT_EQ(utils()->getFileDataFromZip(zip.c_str(), "DIR/M.TXT", &size), nullptr);  // case-sensitive
    EXPECT_EQ(size, 0u);
    // A missing archive, an empty archive name and a null member name each give null.
    EXPECT_EQ(utils()->getFileDataFromZip(scratch("none.zip").c_str(), "dir/m.txt", &size), nullptr);
    EXPECT_EQ(utils()->getFileDataFromZip("", "dir/m.txt", &size), nullptr);
    EXPECT_EQ(utils()->getFileDataFromZip(zip.c_str(), nullptr, &size), nullptr);
}

}  // namespace
