// Downloads into files: resume of a partial file, answers that must not touch it, file errors.
#include <curl/curl.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/network/network_test_support.h"

namespace network_test {
namespace {

// The 4000 in the /bytes/4000 paths; pattern(kFileSize) is the full file that a complete download
// must leave on disk.
constexpr size_t kFileSize = 4000;

// Adds a download helper and a TempDir to the base fixture. gtest builds a new fixture for each
// test, so each test gets its own dir.
class HttpDownloadTest : public HttpTest {
protected:
    // The request comes from makeRequest, so the fixture releases it in TearDown. Its destination
    // makes the client write the body into that file, and the tests expect the in-memory body to
    // stay empty.
    CCHttpRequest* download(const std::string& path, const std::string& destination) {
        CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpGet, plain()->url(path));
        request->setDestinationFilename(destination);
        return request;
    }

    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    quorvex_test::TempDir dir;
};

// No file exists at the destination beforehand, so the client has nothing to resume: no Range
// header is sent and resumeOffset stays 0.
TEST_F(HttpDownloadTest, DownloadsIntoTheFileWithProgress) {
    const std::string part = dir.file("pack.zip.part");
    CCHttpRequest* request = download("/bytes/4000?fresh", part);
    Answer answer = sendAndWait(request);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 200);
    EXPECT_EQ(answer.body, "") << "a download does not collect the body in memory";
    EXPECT_EQ(answer.resumeOffset, 0u);
    EXPECT_EQ(readFile(part), pattern(kFileSize));
    uint64_t downloaded = 0, total = 0;
    request->getDownloadProgress(&downloaded, &total);
    EXPECT_EQ(downloaded, kFileSize);
    EXPECT_EQ(total, kFileSize);
    EXPECT_TRUE(plain()->logHas("GET /bytes/4000?fresh"));
    // logHas matches a prefix, and the server appends the Range header after the path, so the
    // absence of this prefix shows no Range was sent.
    EXPECT_FALSE(plain()->logHas("GET /bytes/4000?fresh Range"));
}

TEST_F(HttpDownloadTest, ResumeAppendsWhenTheServerContinuesTheFile) {
    // The header name's case must not matter.
    for (const std::string query : {"?upper", "?lower=1"}) {
        // Both iterations share the test's dir, so the query goes into the file name to keep each
        // partial file separate.
        const std::string part = dir.file("resume" + query + ".part");
        // A 1000-byte head of the real content, so the client should ask for bytes 1000 onward and
        // append the rest.
        writeFile(part, pattern(kFileSize).substr(0, 1000));
        CCHttpRequest* request = download("/bytes/4000" + query, part);
        Answer answer = sendAndWait(request);
        EXPECT_TRUE(answer.succeeded) << query;
        EXPECT_EQ(answer.responseCode, 206) << query;
        EXPECT_TRUE(answer.rangeReceived) << query;
        EXPECT_EQ(answer.resumeOffset, 1000u) << query;
        EXPECT_TRUE(readFile(part) == pattern(kFileSize)) << query << ": the tail must follow the partial file";
        uint64_t downloaded = 0, total = 0;
        request->getDownloadProgress(&downloaded, &total);
        // Progress counts the whole file and not only the received tail: 1000 bytes already on
        // disk plus 3000 received gives 4000.
        EXPECT_EQ(downloaded, kFileSize) << query;
        EXPECT_EQ(total, kFileSize) << query;
        EXPECT_TRUE(plain()->logHas("GET /bytes/4000" + query + " Range: bytes=1000-")) << query;
    }
}

TEST_F(HttpDownloadTest, AnswerThatDoesNotContinueThePartialFileLeavesItIntact) {
    struct Case {
        std::string query;
        int curlCode;
    };
    // libcurl refuses both before any body arrives; the caller then restarts without resume.
    const std::vector<Case> cases = {
        {"?norange=1", CURLE_RANGE_ERROR},
        {"?wrongrange=1", CURLE_RANGE_ERROR},
    };
    // The same 1000-byte head is written for every case; after each refused answer the file must
    // still equal it byte for byte.
    const std::string head = pattern(kFileSize).substr(0, 1000);
    for (const Case& c : cases) {
        const std::string part = dir.file("intact" + c.query + ".part");
        writeFile(part, head);
        Answer answer = sendAndWait(download("/bytes/4000" + c.query, part));
        EXPECT_FALSE(answer.succeeded) << c.query;
        EXPECT_EQ(answer.curlCode, c.curlCode) << c.query;
        EXPECT_FALSE(answer.rangeReceived) << c.query;
        EXPECT_TRUE(readFile(part) == head) << c.query << ": the partial file changed";
    }
}

// ... nor counted as the download's progress.
TEST_F(HttpDownloadTest, ErrorBodyIsNeverWritten) {
    struct Case {
        const char* name;
        std::string path;
        // existing is the number of content bytes written beforehand; SIZE_MAX means no file is
        // written at all.
        size_t existing;  // bytes of the file before, SIZE_MAX for none
        int responseCode;
    };
    const std::vector<Case> cases = {
        {"fresh 404", "/bytes/4000?status=404", SIZE_MAX, 404},
        {"fresh 500", "/status/500", SIZE_MAX, 500},
        {"resumed 404", "/bytes/4000?status=404", 1000, -1},
        {"complete file, 416", "/bytes/4000?complete", kFileSize, 416},
    };
    for (const Case& c : cases) {
        const std::string part = dir.file(std::string(c.name) + ".part");
        // For "complete file, 416" the whole 4000 bytes are written, so a resume would start at
        // 4000, past the end; the case expects a 416.
        const std::string before = c.existing == SIZE_MAX ? "" : pattern(kFileSize).substr(0, c.existing);
        if (c.existing != SIZE_MAX) writeFile(part, before);
        CCHttpRequest* request = download(c.path, part);
        Answer answer = sendAndWait(request);
        EXPECT_FALSE(answer.succeeded) << c.name;
        // Both values start at 1, so the zero expectations pass only if getDownloadProgress
        // actually writes zeros.
        uint64_t downloaded = 1, total = 1;
        request->getDownloadProgress(&downloaded, &total);
        EXPECT_EQ(downloaded, 0u) << c.name;
        EXPECT_EQ(total, 0u) << c.name;
        // The resumed 404 case uses -1 to skip both the response code and the curl code checks.
        if (c.responseCode != -1) {
            EXPECT_EQ(answer.responseCode, c.responseCode) << c.name;
            EXPECT_EQ(answer.curlCode, CURLE_OK) << c.name;
        }
        EXPECT_EQ(answer.fileErrno, 0) << c.name;
        // Without an earlier file, an error answer must not create one. With a file, its bytes
        // must match what was written before.
        if (c.existing == SIZE_MAX) {
            EXPECT_FALSE(exists(part)) << c.name << ": an error page was saved";
        } else {
            EXPECT_TRUE(readFile(part) == before) << c.name << ": the partial file changed";
        }
    }
}

TEST_F(HttpDownloadTest, ResumesSwitchedOffRewriteTheFile) {
    const std::string part = dir.file("rewrite.part");
    // 500 bytes that are not part of the pattern, so appending to them could never produce the
    // expected file.
    writeFile(part, std::string(500, 'z'));
    CCHttpRequest* request = download("/bytes/4000?no-resume", part);
    // Set before sending; with resuming off, no Range is sent and the old 500 bytes are replaced
    // instead of continued.
    request->setCanTryToResumeDownloads(false);
    Answer answer = sendAndWait(request);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 200);
    EXPECT_EQ(answer.resumeOffset, 0u);
    EXPECT_TRUE(readFile(part) == pattern(kFileSize));
    EXPECT_FALSE(plain()->logHas("GET /bytes/4000?no-resume Range"));
}

TEST_F(HttpDownloadTest, MissingFolderFailsWithItsErrno) {
    // The folder "missing" is never created inside dir, so the file cannot be opened.
    Answer answer = sendAndWait(download("/bytes/4000", dir.file("missing/pack.zip.part")));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.fileErrno, ENOENT);
    EXPECT_EQ(answer.curlCode, CURLE_WRITE_ERROR);
}

TEST_F(HttpDownloadTest, EmptyBodyCreatesNoFile) {
    const std::string part = dir.file("empty.part");
    // The server's /empty path answers 200 with no body. With no bytes to write, the destination
    // file must not be created.
    Answer answer = sendAndWait(download("/empty", part));
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 200);
    EXPECT_FALSE(exists(part));
}

}  // namespace
}  // namespace network_test
