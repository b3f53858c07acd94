#pragma once
// The online client's tests: our test app server (HTTPS on 127.0.0.1, an authority made at test
// time and put on the search paths as "cacert.pem"), the game pointed at it through
// QUORVEX_APP_SERVER, a private writable folder for the settings, and the server's request log.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/network/CCHttpClient.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/http_certificate.h"
#include "tests/engine/network/network_test_support.h"
#include "tests/support/Director.h"
#include "tests/support/TempDir.h"

namespace online_test {

using network_test::pythonProgram;
using network_test::readFile;
using network_test::scriptDirectory;
using network_test::spawnProgram;
using network_test::waitForExit;

inline std::string appServerScript() { return scriptDirectory() + "/app_test_server.py"; }

// One request as the server logged it.
struct LoggedRequest {
    std::string script;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;
    bool checkOk = false;
    bool hasCheck = false;

    std::string field(const std::string& key) const {
        for (const auto& [k, v] : fields) {
            if (k == key) return v;
        }
        return "<absent>";
    }
};

// The app server process, with its authority and control folder in a folder of its own.
class AppServer {
public:
    ~AppServer() { stop(); }

    // Makes the authority (once per folder) and starts the server; true once it listens.
    bool start(const std::string& directory, const std::string& certificate = "server") {
        dir_ = directory;
        name_ = "app-" + certificate;
        if (!std::filesystem::exists(dir_ + "/ca.pem")) {
            pid_t maker = spawnProgram({pythonProgram(), appServerScript(), "--make-authority", dir_}, dir_ + "/make");
            if (maker <= 0 || waitForExit(maker, network_test::kDeadlineSeconds) != 0) return false;
        }
        std::filesystem::create_directories(control());
        return process_.start({pythonProgram(), appServerScript(), "--port-file", dir_ + "/" + name_ + ".port", "--log",
                               dir_ + "/" + name_ + ".log", "--control", control(), "--tls-cert",
                               dir_ + "/" + certificate + ".pem", "--tls-key", dir_ + "/" + certificate + ".key"},
                              dir_ + "/" + name_, dir_ + "/" + name_ + ".port", network_test::kDeadlineSeconds);
    }

    void stop() { process_.stop(); }

    std::string base() const { return "https://127.0.0.1:" + std::to_string(process_.port()) + "/server/"; }
    std::string authority() const { return dir_ + "/ca.pem"; }
    std::string otherAuthority() const { return dir_ + "/other-ca.pem"; }
    std::string control() const { return dir_ + "/control"; }

    // The next answers of the script become this JSON object ({"status":..,"body":..} or
    // {"json":..}) until cleared.
    void override(const std::string& script, const std::string& control_json) {
        network_test::writeFile(control() + "/" + script, control_json);
    }
    void clearOverrides() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(control(), ec)) std::filesystem::remove(entry, ec);
    }

    // HTTP requests that reached the server (TLS failures are not requests).
    std::vector<LoggedRequest> requests() const {
        std::vector<LoggedRequest> out;
        std::istringstream in(readFile(dir_ + "/" + name_ + ".log"));
        for (std::string line; std::getline(in, line);) {
            rapidjson::Document entry;
            entry.Parse(line.c_str());
            if (entry.HasParseError() || !entry.IsObject() || !entry.HasMember("method")) continue;
            LoggedRequest request;
            if (entry.HasMember("script")) request.script = entry["script"].GetString();
            if (entry.HasMember("body")) request.body = entry["body"].GetString();
            if (entry.HasMember("fields")) {
                for (auto& member : entry["fields"].GetObject()) {
                    request.fields.emplace_back(member.name.GetString(), member.value.GetString());
                }
            }
            if (entry.HasMember("check_ok")) {
                request.hasCheck = true;
                request.checkOk = entry["check_ok"].GetBool();
            }
            out.push_back(request);
        }
        return out;
    }
    bool logHasTlsFailure() const { return readFile(dir_ + "/" + name_ + ".log").find("tls_failed") != std::string::npos; }
    void clearLog() { network_test::writeFile(dir_ + "/" + name_ + ".log", ""); }

private:
    std::string dir_;
    std::string name_;
    quorvex_test::ServerProcess process_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// The app server shared by a test program's tests, started on first use.
struct OnlineSuite {
    static quorvex_test::TempDir*& dir() {
        static quorvex_test::TempDir* d = nullptr;
        return d;
    }
    static AppServer*& server() {
        static AppServer* s = nullptr;
        return s;
    }
    static bool& started() {
        static bool value = false;
        return value;
    }
    static void start() {
        if (server() != nullptr) return;
        dir() = new quorvex_test::TempDir();
        server() = new AppServer();
        started() = server()->start(dir()->path());
    }
    static void stop() {
        delete server();
        server() = nullptr;
        delete dir();
        dir() = nullptr;
    }
};

// One test's share: settings in a fresh private folder, the game pointed at the server, its
// authority on the search paths as "cacert.pem", and the forum pages on a site of the test's own.
class OnlineSession {
public:
    OnlineSession()
        : data_home_(data_.path()),
          app_server_("QUORVEX_APP_SERVER", OnlineSuite::server()->base()),
          web_site_("QUORVEX_WEB_SITE", "https://forum.example.test") {}

    void set_up() {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        q2d::CCDirector::sharedDirector();
        std::filesystem::create_directories(data_.path() + "/certs");
        std::filesystem::copy_file(OnlineSuite::server()->authority(), data_.path() + "/certs/cacert.pem");
        q2d::CCFileUtils::sharedFileUtils()->addSearchPath(data_.path() + "/certs/");
        set_http_certificate_file();
        OnlineSuite::server()->clearOverrides();
        OnlineSuite::server()->clearLog();
    }
    // The HTTP client goes first: it holds the director's scheduler.
    static void end_http() {
        q2d::extension::CCHttpClient::destroyInstance();
        q2d::extension::CCHttpClient::setCacertFileLocation("");
    }
    static void forget_settings() {
        q2d::CCUserDefault::purgeSharedUserDefault();
        q2d::CCFileUtils::purgeFileUtils();
        GAME_CONFIG::reset_process_state();
    }

    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
    ScopedEnv app_server_;
    ScopedEnv web_site_;
};

// Frames as the director runs them, over the network test's frame step.
class OnlineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OnlineSuite::start(); }
    static void TearDownTestSuite() { OnlineSuite::stop(); }

    void SetUp() override {
        ASSERT_TRUE(started()) << "the python3 app test server did not start";
        session_.set_up();
    }
    void TearDown() override {
        OnlineSession::end_http();
        // The director the session made goes with the test, as does everything it holds.
        quorvex_test::destroyDirector();
        OnlineSession::forget_settings();
    }

    static quorvex_test::TempDir* suiteDir() { return OnlineSuite::dir(); }
    static AppServer* server() { return OnlineSuite::server(); }
    static bool started() { return OnlineSuite::started(); }

    // Runs frames until done() holds or the deadline passes.
    static bool framesUntil(const std::function<bool()>& done) { return network_test::runFramesUntil(done); }
    // Runs frames for a while, for things that must not happen.
    static void framesFor(double seconds) {
        network_test::runFramesUntil([] { return false; }, seconds);
    }

    OnlineSession session_;
    const std::string& dataPath() const { return session_.data_.path(); }
};

}  // namespace online_test
