// The collections' file-backed factories and the configuration file, through the file utilities.
#include "tests/engine/files/files_fixture.h"

#include "engine/base/CCArray.h"
#include "engine/base/CCConfiguration.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"

using namespace q2d;
using quorvex_test::FilesTest;

namespace {
// Clears the reload listener and the shared configuration after each test, so a later test neither
// calls back into s_reloads nor sees keys loaded here.
class ContentsOfFileTest : public FilesTest {
protected:
    void TearDown() override {
        CCConfiguration::setReloadListener(nullptr);
        CCConfiguration::purgeConfiguration();
        FilesTest::TearDown();
    }
};

// The listener lambda captures nothing, so the count it bumps lives at namespace scope.
int s_reloads = 0;
}  // namespace

TEST_F(ContentsOfFileTest, DictionaryAndArrayRoundTripThroughAPropertyList) {
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("Vorlaskin"), "table");
    CCArray* list = CCArray::create();
    list->addObject(CCString::create("a"));
    list->addObject(CCString::create("b"));
    dict->setObject(list, "list");
    std::string path = scratch("round.plist");
    ASSERT_TRUE(dict->writeToFile(path.c_str()));

    CCDictionary* read = CCDictionary::createWithContentsOfFile(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->valueForKey("table")->getCString(), "Vorlaskin");
    // The nested list must come back from the property list as an array, not as some other object.
    auto* readList = dynamic_cast<CCArray*>(read->objectForKey("list"));
    ASSERT_NE(readList, nullptr);
    EXPECT_EQ(readList->count(), 2u);

    // This factory returns an object the caller owns with a retain count of 1, so the test
    // releases it itself.
    CCDictionary* owned = CCDictionary::createWithContentsOfFileThreadSafe(path.c_str());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->retainCount(), 1u);
    owned->release();

    EXPECT_EQ(CCDictionary::createWithContentsOfFile(scratch("missing.plist").c_str()), nullptr);
    EXPECT_EQ(CCArray::createWithContentsOfFile(scratch("missing.plist").c_str()), nullptr);
}

TEST_F(ContentsOfFileTest, StringFromAFileStopsAtTheFirstZeroByte) {
    std::string path = scratch("text.txt");
    // The length 11 keeps the zero byte in the written file; reading it back yields only the text
    // before it.
    quorvex_test::writeFile(path, std::string("hello\0world", 11));
    CCString* text = CCString::createWithContentsOfFile(path.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "hello");
    EXPECT_EQ(CCString::createWithContentsOfFile(scratch("none.txt").c_str()), nullptr);
}

TEST_F(ContentsOfFileTest, ConfigFileAddsNewKeysKeepsOldOnesAndRefusesBadFormats) {
    // Builds a root with metadata.format and, when withData is set, a data dictionary with one key
    // the configuration lacks and one it already has.
    auto writeConfig = [&](const std::string& name, const char* format, bool withData) {
        CCDictionary* root = CCDictionary::create();
        CCDictionary* metadata = CCDictionary::create();
        metadata->setObject(CCString::create(format), "format");
        root->setObject(metadata, "metadata");
        if (withData) {
            CCDictionary* data = CCDictionary::create();
            data->setObject(CCString::create("30"), "q2d.fps");
            data->setObject(CCString::create("other"), "q2d.version");
            root->setObject(data, "data");
        }
        std::string path = scratch(name);
        EXPECT_TRUE(root->writeToFile(path.c_str()));
        return path;
    };

    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    s_reloads = 0;
    CCConfiguration::setReloadListener([] { ++s_reloads; });

    std::string good = writeConfig("good.plist", "1", true);
    std::string log = quorvex_test::captureLog([&] { config->loadConfigFile(good.c_str()); });
    // q2d.fps was absent, so the file's 30 is taken instead of the fallback 60; q2d.version was
    // present, so its value stays and the log says the file's entry is ignored.
    EXPECT_EQ(config->getNumber("q2d.fps", 60), 30.0);
    EXPECT_STREQ(config->getCString("q2d.version"), "q2d 1.0.0");
    EXPECT_NE(log.find("Key already present. Ignoring 'q2d.version'"), std::string::npos);
    // One successful load gives exactly one reload callback.
    EXPECT_EQ(s_reloads, 1);

    struct Case {
        const char* name;
        const char* format;
        bool withData;
        const char* message;
    } cases[] = {
        {"v2.plist", "2", true, "Invalid config format for file: "},
        {"nodata.plist", "1", false, "Expected 'data' dict, but not found. Config file: "},
    };
    for (const Case& c : cases) {
        std::string path = writeConfig(c.name, c.format, c.withData);
        log = quorvex_test::captureLog([&] { config->loadConfigFile(path.c_str()); });
        // Each refusal logs its message followed by the file's path.
        EXPECT_NE(log.find(std::string(c.message) + path), std::string::npos) << c.name << ": " << log;
    }
    // Neither refused file fires the listener, so the count stays at the one from the good file.
    EXPECT_EQ(s_reloads, 1);
}
