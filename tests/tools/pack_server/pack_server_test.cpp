// The project's download server (tools/pack_server/pack_server.py), started over a small packs
// folder on 127.0.0.1 and asked as the game asks: the view list with its own address filled in,
// a whole pack, a resumed pack, the end of a pack, and names that lead nowhere; and, with a
// generator to draw them, the views it lacks: listed, answered "being drawn" with the progress
// until drawn, then served and kept.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncating makes a rewrite replace the file rather than leave stale bytes past the new end.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Fills the pack with a deterministic pattern: byte 0 is 5, byte 1 is 18, and the pattern repeats
// every 251 bytes. A body served from the wrong offset therefore differs from the expected
// substring unless the error is a multiple of 251.
std::string pack_bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + 5) % 251);
    return bytes;
}

// status stays 0 when the transfer itself failed, so any status expectation fails instead of
// matching an old value.
struct REPLY {
    long status = 0;
    std::string body;
    std::string headers;
};

// This is curl's write and header callback. Returning the full byte count tells curl everything
// was taken, while a smaller return would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

REPLY get(const std::string& url, const std::string& range = "") {
    REPLY reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // PATH_AS_IS sends "/../" and a trailing "/.." exactly as written. Without it curl would
    // resolve the dot segments itself, and the path tests would never reach the server in that
    // form.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // The response code is only read after a transfer that completed; otherwise the reply keeps
    // status 0.
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

class PackServerTest : public ::testing::Test {
protected:
    // Each test gets a packs folder listing one low resolution with its 200000-byte pack.
    // secret.zip lies in the TempDir root, outside packs, so the path tests can check its text
    // never comes back.
    void SetUp() override {
        fs::create_directories(packs() + "/low");
        // The literal BASE_URL in the list is what the server is expected to replace with its own
        // address.
        write_file(packs() + "/resolution_data3.json",
                   "{\"base_url\": \"BASE_URL\", \"views\": [{\"name\": \"low\", \"resolutions\": "
                   "[{\"name\": \"1080_1080_4096\"}]}]}\n");
        write_file(packs() + "/low/1080_1080_4096.zip", pack_bytes(200000));
        write_file(data.file("secret.zip"), "not a pack");
    }
    std::string packs() const { return data.path() + "/packs"; }

    // Builds the bare server command; the start-refusal test uses it with start_child directly,
    // since ServerProcess::start would wait for a port that never comes.
    std::vector<std::string> command(const std::vector<std::string>& extra) const {
        std::vector<std::string> args = {"python3", QUORVEX_PACK_SERVER, "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // The server's address once it listens; empty when it never does.
    std::string start(const std::vector<std::string>& extra = {}) {
        // Extra flags, such as the drawing options, go after --packs and --port-file.
        std::vector<std::string> options = {"--packs", packs(), "--port-file", data.file("port")};
        options.insert(options.end(), extra.begin(), extra.end());
        // On failure the tests print server.err, where the server's errors are read from the
        // output base "server".
        if (!server_process.start(command(options), data.file("server"), data.file("port"), 60.0)) return {};
        return "http://127.0.0.1:" + std::to_string(server_process.port());
    }

    quorvex_test::TempDir data;
    quorvex_test::ServerProcess server_process;
};

TEST_F(PackServerTest, TheViewListNamesTheServerAndThePacksComeWholeOrResumed) {
    const std::string server = start();
    ASSERT_FALSE(server.empty()) << read_file(data.file("server.err"));

    const REPLY list = get(server + "/sorvane/gfx/vorlaskin/resolution_data3.json");
    EXPECT_EQ(list.status, 200);
    // The list's base_url must be this server's own address plus the path prefix, proving the
    // placeholder was filled in.
    EXPECT_NE(list.body.find("\"base_url\": \"" + server + "/sorvane/gfx/vorlaskin\""), std::string::npos) << list.body;
    EXPECT_NE(list.body.find("1080_1080_4096"), std::string::npos);

    const std::string pack_url = server + "/sorvane/gfx/vorlaskin/low/1080_1080_4096.zip";
    const REPLY whole = get(pack_url);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, pack_bytes(200000));

    // A download resumed from its ".part" file, at the last byte and at the end of the file.
    const REPLY rest = get(pack_url, "150000-");
    // For 200000 bytes, the range "150000-" covers bytes 150000 through 199999, which is 50000
    // bytes. Content-Range therefore reads 150000-199999/200000.
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.body, pack_bytes(200000).substr(150000));
    EXPECT_NE(rest.headers.find("Content-Range: bytes 150000-199999/200000"), std::string::npos) << rest.headers;
    const REPLY last = get(pack_url, "199999-");
    EXPECT_EQ(last.status, 206);
    EXPECT_EQ(last.body.size(), 1u);
    const REPLY past = get(pack_url, "200000-");
    EXPECT_EQ(past.status, 416);
    EXPECT_NE(past.headers.find("Content-Range: bytes */200000"), std::string::npos) << past.headers;
}

TEST_F(PackServerTest, NamesOutsideThePacksLeadNowhere) {
    const std::string server = start();
    ASSERT_FALSE(server.empty()) << read_file(data.file("server.err"));
    // These paths are, in order: a pack the folder lacks, dot segments above the view, an
    // encoded-slash escape, a file at the root, a trailing ".." after a real pack, and the bare
    // view directory. Each must give 404.
    for (const char* path : {"/sorvane/gfx/vorlaskin/low/2160_2160_8192.zip", "/sorvane/gfx/vorlaskin/../secret.zip",
                             "/sorvane/gfx/vorlaskin/low/..%2F..%2Fsecret.zip", "/secret.zip",
                             "/sorvane/gfx/vorlaskin/low/1080_1080_4096.zip/..", "/sorvane/gfx/vorlaskin/"}) {
        const REPLY reply = get(server + path);
        EXPECT_EQ(reply.status, 404) << path;
        // Beyond the status, the body must never carry secret.zip's text.
        EXPECT_EQ(reply.body.find("not a pack"), std::string::npos) << path;
    }
}

// The generator stands in for tableart: it names every view's pack 64_64_256 and draws one in a
// second, reporting its progress.
std::vector<std::string> drawing_options(const quorvex_test::TempDir& data) {
    // "layout" and "art" are passed as given; with height 64 every view's drawable pack is named
    // 64_64_256.
    return {"--draw", QUORVEX_STAND_IN_TABLEART, "--layout", "layout", "--art", "art", "--drawn",
            data.file("drawn"), "--height", "64"};
}

// Finds the first "Name: " in the raw header text and returns what follows, up to the next '\r'.
// For "Retry-After: 1\r\n" this gives "1", and a missing header gives "".
std::string header(const std::string& headers, const std::string& name) {
    const size_t at = headers.find(name + ": ");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 2;
    return headers.substr(start, headers.find('\r', start) - start);
}

TEST_F(PackServerTest, AViewThePacksLackIsListedDrawnOnceWithItsProgressAndKept) {
    std::string server = start(drawing_options(data));
    ASSERT_FALSE(server.empty()) << read_file(data.file("server.err"));
    const REPLY list = get(server + "/sorvane/gfx/vorlaskin/resolution_data3.json");
    EXPECT_EQ(list.status, 200);
    // The drawn low view's pack would be a second one; every view names the one it can have.
    EXPECT_NE(list.body.find("1080_1080_4096"), std::string::npos) << list.body;
    size_t offered = 0;
    // The next search starts at at + 1, so each occurrence is counted once. Five matches mean one
    // drawable pack per view.
    for (size_t at = list.body.find("64_64_256"); at != std::string::npos; at = list.body.find("64_64_256", at + 1)) {
        ++offered;
    }
    EXPECT_EQ(offered, 5u) << "one drawable pack for each of the five views" << list.body;

    // The packs folder has no high view, so this pack can only exist once drawn.
    const std::string pack_url = server + "/sorvane/gfx/vorlaskin/high/64_64_256.zip";
    REPLY reply = get(pack_url);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(header(reply.headers, "Retry-After"), "1") << reply.headers;
    EXPECT_FALSE(header(reply.headers, "X-Pack-Progress").empty()) << reply.headers;
    std::vector<int> progress;
    // Polls every 50 ms for at most 200 tries, recording the progress of each 503 reply until the
    // pack is served.
    for (int i = 0; i < 200 && reply.status == 503; ++i) {
        progress.push_back(std::stoi(header(reply.headers, "X-Pack-Progress")));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reply = get(pack_url);
    }
    ASSERT_EQ(reply.status, 200) << reply.body;
    // "PK" is the zip signature.
    EXPECT_EQ(reply.body.substr(0, 2), "PK");
    EXPECT_NE(reply.body.find("the high table"), std::string::npos);
    EXPECT_EQ(reply.body.find("installed"), std::string::npos) << "the game writes its own marker";
    // At least two 503 replies are needed for the first and last progress values to be compared.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_LT(progress.front(), progress.back()) << "the share done grows while it is drawn";
    EXPECT_TRUE(fs::is_regular_file(data.file("drawn") + "/high/64_64_256.zip"));

    // The next run serves the kept pack at once, without drawing it again.
    server_process.stop();
    // The old port file is removed so that start waits for the new server's port instead of
    // reading the stopped one's.
    fs::remove(data.file("port"));
    server = start(drawing_options(data));
    ASSERT_FALSE(server.empty()) << read_file(data.file("server.err"));
    EXPECT_EQ(get(server + "/sorvane/gfx/vorlaskin/high/64_64_256.zip").status, 200);
    // After the restart the kept pack must be served at once, with no "drawing high" line in
    // server.err.
    EXPECT_EQ(read_file(data.file("server.err")).find("drawing high"), std::string::npos);
}

// With the real generator at a small height: the share the server tells is the one tableart
// counts in the steps of its drawing, so it grows through many values while the time left it
// tells comes from that pace, and the pack is served once drawn.
TEST_F(PackServerTest, TheDrawingsProgressComesFromTheGeneratorsOwnSteps) {
    // The real generator runs at height 192 with supersample 1, which names the pack 192_192_256.
    const std::string server = start({"--draw", QUORVEX_TABLEART, "--layout", QUORVEX_TABLE_LAYOUT, "--art",
                                      QUORVEX_TABLE_ART, "--drawn", data.file("drawn"), "--height", "192",
                                      "--supersample", "1"});
    ASSERT_FALSE(server.empty()) << read_file(data.file("server.err"));
    const REPLY list = get(server + "/sorvane/gfx/vorlaskin/resolution_data3.json");
    const std::string name = "192_192_256";
    ASSERT_NE(list.body.find(name), std::string::npos) << list.body;

    const std::string pack_url = server + "/sorvane/gfx/vorlaskin/medium/" + name + ".zip";
    std::vector<int> progress;
    std::vector<long long> seconds_left;
    REPLY reply = get(pack_url);
    // A time limit replaces a try count, because the real drawing's length is not fixed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (reply.status == 503 && std::chrono::steady_clock::now() < deadline) {
        const int percent = std::stoi(header(reply.headers, "X-Pack-Progress"));
        // Only changed values are kept, so equal readings drop out and the strict-increase check
        // below sees each distinct share once.
        if (progress.empty() || progress.back() != percent) progress.push_back(percent);
        const std::string left = header(reply.headers, "X-Pack-Seconds-Left");
        // The seconds-left header may be absent in some replies; those are skipped.
        if (!left.empty()) seconds_left.push_back(std::stoll(left));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reply = get(pack_url);
    }
    ASSERT_EQ(reply.status, 200) << reply.body << read_file(data.file("server.err"));
    EXPECT_EQ(reply.body.substr(0, 2), "PK");
    std::string seen;
    for (int p : progress) seen += " " + std::to_string(p);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "the share never goes back";
    EXPECT_GE(progress.size(), 12u) << "the share grows as the steps are done, not in a few leaps:" << seen;
    EXPECT_FALSE(seconds_left.empty()) << "the time left is told once the share has grown";
    for (long long left : seconds_left) EXPECT_GT(left, 0);
}

TEST_F(PackServerTest, APackThatCannotBeDrawnIsAServerErrorThatSaysWhy) {
    ::setenv("STAND_IN_TABLEART_FAIL", "1", 1);
    // The variable is set only around start, so the server process inherits it while tests run
    // later in this program do not.
    const std::string server = start(drawing_options(data));
    ::unsetenv("STAND_IN_TABLEART_FAIL");
    ASSERT_FALSE(server.empty()) << read_file(data.file("server.err"));
    const std::string pack_url = server + "/sorvane/gfx/vorlaskin/medium/64_64_256.zip";
    REPLY reply = get(pack_url);
    for (int i = 0; i < 200 && reply.status == 503; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reply = get(pack_url);
    }
    // After the 503 replies end, a failed drawing must give 500 with the reason in the body, and
    // no pack may be kept in drawn.
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("the artwork cannot be read"), std::string::npos) << reply.body;
    EXPECT_FALSE(fs::exists(data.file("drawn") + "/medium/64_64_256.zip"));
    // Only the names it draws: another resolution of that view is still missing.
    EXPECT_EQ(get(server + "/sorvane/gfx/vorlaskin/medium/128_128_256.zip").status, 404);
}

TEST_F(PackServerTest, AFolderWithoutAViewListIsRefusedAtStart) {
    // With the view list removed, the server must exit with code 2, name "table_art_packs" in its
    // errors, and never write a port file.
    fs::remove(packs() + "/resolution_data3.json");
    const pid_t pid = quorvex_test::start_child(command({"--packs", packs(), "--port-file", data.file("port")}),
                                                {"", "", data.file("server.err")});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(quorvex_test::wait_for_exit(pid, 60.0), 2);
    EXPECT_NE(read_file(data.file("server.err")).find("table_art_packs"), std::string::npos);
    EXPECT_FALSE(fs::exists(data.file("port")));
}

}  // namespace
