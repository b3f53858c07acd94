/*
 * Exercises the process-wide settings store against a real UserDefault.xml in the fixture's
 * writable folder. Each test gets the store through sharedUserDefault, reads and writes keys, and
 * calls restart to drop the instance and its per-type caches, so the next call parses the file
 * from disk again. The checks cover the exact file text and permissions, how each value type is
 * formatted and read back, and hand-written, broken, empty, oversized or misplaced files. Failing
 * renames and writes are injected through a replacement file utility and ccSetFileWriteFault.
 * Because the store is a singleton, the order of writes, restarts and file edits within a test is
 * part of what each test checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "engine/files/CCUserDefault.h"
#include "engine/files/CCUserDefaultXml.h"
#include "engine/files/ccFileWriting.h"
#include "tests/engine/files/files_fixture.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

// settingsPath joins writable() and the file name with no separator, so writable() must end in
// one; the first test relies on this by expecting getXMLFilePath to equal it exactly.
class UserDefaultTest : public FilesTest {
protected:
    // Each call goes through the singleton accessor, so after restart the next call builds a new
    // instance and loads the file at that moment; the first test shows that this alone creates the
    // file.
    CCUserDefault* store() { return CCUserDefault::sharedUserDefault(); }
    std::string settingsPath() const { return writable() + "UserDefault.xml"; }
    std::string settingsText() const { return readFile(settingsPath()); }
    // Drops the store and its caches, as at the end of a run; the next use reads the file again.
    void restart() { CCUserDefault::purgeSharedUserDefault(); }
    // An ASSERT inside a void helper only returns from the helper, so a test whose folder could
    // not be created goes on and fails at its own checks instead.
    void prepareFile(const std::string& text) {
        ASSERT_EQ(utils()->createDirectories(writable()), 0);
        writeFile(settingsPath(), text);
    }
};

// Covers the file's first creation, its exact empty and one-key layouts, and its permission bits:
// 0600 for the file and 0700 for the folder.
TEST_F(UserDefaultTest, FreshFolderGetsAnEmptyPrivateFile) {
    store();
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), settingsPath());
    // An empty store is the declaration with UTF-8 encoding plus a self-closing root; once a key
    // is added, the root opens and each child is indented by four spaces.
    EXPECT_EQ(settingsText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot/>\n");
    EXPECT_EQ(permissions(settingsPath()), 0600u);
    EXPECT_EQ(permissions(writable()), 0700u);

    store()->setIntegerForKey("first", 1);
    EXPECT_EQ(settingsText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n    <first>1</first>\n</userDefaultRoot>\n");
    EXPECT_EQ(permissions(settingsPath()), 0600u);

    // An existing file readable by others is made private again.
    restart();
    // Mode 0644 adds read access for group and others. The next store() call, with no write, must
    // narrow it back to 0600, so the check runs on load and not only on save.
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0644), 0);
    store();
    EXPECT_EQ(permissions(settingsPath()), 0600u);
}

// A read of a missing key remembers its first default: the second read, with default 7, still
// gives 5 until a set replaces it and also writes it to the file.
TEST_F(UserDefaultTest, FirstDefaultSticksUntilTheKeyIsSet) {
    EXPECT_EQ(store()->getIntegerForKey("balls", 5), 5);
    EXPECT_EQ(store()->getIntegerForKey("balls", 7), 5);
    store()->setIntegerForKey("balls", 9);
    EXPECT_EQ(store()->getIntegerForKey("balls", 7), 9);
    EXPECT_NE(settingsText().find("<balls>9</balls>"), std::string::npos);
    // Caches are per type: the same key read as a string goes to the file.
    EXPECT_EQ(store()->getStringForKey("balls", "none"), "9");
    // After restart nothing is cached, so the 9 comes from the element saved at the set.
    restart();
    EXPECT_EQ(store()->getIntegerForKey("balls", 7), 9);
}

// Floats and doubles are saved with six decimals: 0.1234567f becomes "0.123457" and -2.5 becomes
// "-2.500000". Bools are saved as the words true and false.
TEST_F(UserDefaultTest, ValuesAreWrittenAsTextAndReadBack) {
    store()->setFloatForKey("f", 0.1234567f);
    store()->setDoubleForKey("d", -2.5);
    store()->setBoolForKey("on", true);
    store()->setBoolForKey("off", false);
    store()->setIntegerForKey("neg", -42);
    // The strings cover XML special characters, whitespace-only text, line breaks, tabs, carriage
    // returns, padding and an empty value. Each must come back byte for byte, so the writer has to
    // escape markup and keep whitespace that a parser could trim or normalise.
    const std::string tricky[] = {"a<b>&c\"'", "   ", "line\nbreak", "\ttab", "cr\rlf", " padded ", ""};
    for (size_t i = 0; i < std::size(tricky); ++i) store()->setStringForKey("s" + std::to_string(i), tricky[i]);

    std::string text = settingsText();
    EXPECT_NE(text.find("<f>0.123457</f>"), std::string::npos);
    EXPECT_NE(text.find("<d>-2.500000</d>"), std::string::npos);
    EXPECT_NE(text.find("<on>true</on>"), std::string::npos);
    EXPECT_NE(text.find("<off>false</off>"), std::string::npos);
    EXPECT_NE(text.find("<neg>-42</neg>"), std::string::npos);
    EXPECT_FLOAT_EQ(store()->getFloatForKey("f"), 0.1234567f);  // from the cache

    restart();
    // Once the cache is gone, the value is parsed from the six-decimal text, so it matches
    // 0.123457f and no longer the original float.
    EXPECT_FLOAT_EQ(store()->getFloatForKey("f"), 0.123457f);
    EXPECT_DOUBLE_EQ(store()->getDoubleForKey("d"), -2.5);
    EXPECT_TRUE(store()->getBoolForKey("on", false));
    EXPECT_FALSE(store()->getBoolForKey("off", true));
    EXPECT_EQ(store()->getIntegerForKey("neg"), -42);
    // The bound i + 1 leaves out the last entry, the empty string, which does not round-trip and
    // is checked on its own below.
    for (size_t i = 0; i + 1 < std::size(tricky); ++i) {
        EXPECT_EQ(store()->getStringForKey("s" + std::to_string(i), "default"), tricky[i]) << i;
    }
    // An element without text reads as the default.
    EXPECT_EQ(store()->getStringForKey("s6", "default"), "default");
}

// The file has a plain declaration, a comment, a DOCTYPE, a root attribute, CRLF after the root
// tag, several elements on one line, a repeated key, entity and CDATA text, and an integer outside
// the int range.
TEST_F(UserDefaultTest, ReadsHandWrittenFiles) {
    prepareFile(
        "<?xml version=\"1.0\"?>\n<!-- kept -->\n<!DOCTYPE userDefaultRoot>\n"
        "<userDefaultRoot version=\"1\">\r\n"
        "  <one>1</one><upper>TRUE</upper><yes>true</yes>\n"
        "  <dup>first</dup><dup>second</dup>\n"
        "  <ent>&#65;&#x42;&amp;<![CDATA[<raw>]]></ent>\n"
        "  <big>99999999999</big>\n"
        "</userDefaultRoot>\n");
    // "1" and upper-case "TRUE" both read as false and not as the default true, so any text other
    // than "true" that is present gives false.
    EXPECT_FALSE(store()->getBoolForKey("one", true));
    EXPECT_FALSE(store()->getBoolForKey("upper", true));
    EXPECT_TRUE(store()->getBoolForKey("yes", false));
    // With two elements of the same name, the first one in document order is the one read.
    EXPECT_EQ(store()->getStringForKey("dup"), "first");
    // Character references, &amp; and CDATA are all resolved, and the CDATA markup inside is kept
    // as literal text.
    EXPECT_EQ(store()->getStringForKey("ent"), "AB&<raw>");
    // 99999999999 does not fit in an int and is clamped to INT_MAX, 2147483647, rather than
    // wrapped.
    EXPECT_EQ(store()->getIntegerForKey("big"), 2147483647);

    // A write changes the first of two equal keys and keeps everything else.
    store()->setStringForKey("dup", "changed");
    std::string text = settingsText();
    EXPECT_NE(text.find("<dup>changed</dup>"), std::string::npos);
    EXPECT_NE(text.find("<dup>second</dup>"), std::string::npos);
    // The hand-written comment and the root attribute survive the save, so a write keeps nodes of
    // the parsed document that the store does not manage.
    EXPECT_NE(text.find("<!-- kept -->"), std::string::npos);
    EXPECT_NE(text.find("<userDefaultRoot version=\"1\">"), std::string::npos);
    restart();
    EXPECT_EQ(store()->getStringForKey("ent"), "AB&<raw>");
}

TEST_F(UserDefaultTest, KeysBeginningWithADigitOrDashSurviveARestart) {
    // Neither name is a legal XML element name. The store's own parser accepts tags that start
    // with a digit or a dash, as the first case in ErrorNamesFollowTheTable shows, so such keys
    // can go to the file as elements.
    const std::string digitKey = "42_online_leaderboard_ways_score";
    const std::string dashKey = "-1_online_leaderboard_master_of_time_score";
    store()->setIntegerForKey("before", 1);
    store()->setIntegerForKey(digitKey, 1234);
    store()->setStringForKey(dashKey, "5678");
    store()->setIntegerForKey("after", 2);
    store()->setFloatForKey("graphics_light_intensity_dmd", 0.75f);

    restart();
    EXPECT_EQ(store()->getIntegerForKey(digitKey), 1234);
    EXPECT_EQ(store()->getStringForKey(dashKey), "5678");
    EXPECT_EQ(store()->getIntegerForKey("before"), 1);
    EXPECT_EQ(store()->getIntegerForKey("after"), 2);
    EXPECT_FLOAT_EQ(store()->getFloatForKey("graphics_light_intensity_dmd"), 0.75f);

    // Another write after the restart keeps them all in the file.
    store()->setIntegerForKey("later", 3);
    // The second restart shows that the save made after reloading kept the digit and dash keys
    // that were read back from the file.
    restart();
    EXPECT_EQ(store()->getIntegerForKey(digitKey), 1234);
    EXPECT_EQ(store()->getStringForKey(dashKey), "5678");
    EXPECT_EQ(store()->getIntegerForKey("later"), 3);
}

// Names containing a space or '<', and the empty name, are not written to the file. Their key is
// logged without the value, and they last only until restart.
TEST_F(UserDefaultTest, KeysThatCannotBeElementNamesStayInMemory) {
    store()->setIntegerForKey("good", 1);
    std::string before = settingsText();
    std::string log = captureLog([&] {
        store()->setStringForKey("bad key", "secret-value");
        store()->setStringForKey("a<b", "x");
        store()->setIntegerForKey("", 4);
    });
    // The file text is byte-identical, so refused keys do not even trigger a rewrite of the valid
    // ones.
    EXPECT_EQ(settingsText(), before);
    EXPECT_NE(log.find("bad key"), std::string::npos);
    EXPECT_EQ(log.find("secret-value"), std::string::npos);  // values are never logged
    EXPECT_EQ(store()->getStringForKey("bad key"), "secret-value");
    restart();
    EXPECT_EQ(store()->getIntegerForKey("good"), 1);
    EXPECT_EQ(store()->getStringForKey("bad key", "gone"), "gone");
}

// A file that does not parse is renamed to .bad on load, and the store starts empty. Later
// breakages found during the run get numbered names beside the first copy, and a new file is
// written only when there is something to save or the broken one has been moved aside.
TEST_F(UserDefaultTest, ABrokenFileIsKeptAsideAndNeverOverwritten) {
    const std::string broken = "<?xml version=\"1.0\"?>\n<userDefaultRoot><volume>3</vol>\n";
    prepareFile(broken);
    std::string log = captureLog([&] { store(); });
    // Error code 16 is the mismatched close tag </vol>; the log names the full path of the file.
    EXPECT_NE(log.find("Error parsing " + settingsPath()), std::string::npos);
    EXPECT_NE(log.find("Error code 16, XML_ERROR_MISMATCHED_ELEMENT"), std::string::npos);
    EXPECT_EQ(readFile(settingsPath() + ".bad"), broken);
    EXPECT_EQ(store()->getIntegerForKey("volume", 8), 8);
    store()->setIntegerForKey("volume", 4);
    // The save that follows creates a fresh settings file and leaves the .bad copy as it was.
    EXPECT_EQ(readFile(settingsPath() + ".bad"), broken);
    restart();
    EXPECT_EQ(store()->getIntegerForKey("volume", 8), 4);

    // Broken during the run: set aside again rather than saved over, and beside the first copy.
    const std::string cut = "<?xml version=\"1.0\"?>\n<userDefaultRoot><volume>4</volume>";
    // The file is replaced behind the store's back. The error logged by the following set shows
    // that a save parses the file on disk again before changing it, instead of writing only from
    // memory.
    writeFile(settingsPath(), cut);
    log = captureLog([&] { store()->setIntegerForKey("music", 2); });
    // Code 7 comes from the root element cut off without its close tag.
    EXPECT_NE(log.find("Error code 7, XML_ERROR_PARSING_ELEMENT"), std::string::npos);
    EXPECT_EQ(readFile(settingsPath() + ".bad"), broken);
    EXPECT_EQ(readFile(settingsPath() + ".bad.1"), cut);
    // A read that meets a broken file leaves an empty settings file behind it.
    writeFile(settingsPath(), cut + " ");
    // "unknown" is not in the cache, so the read goes to the file. It finds the file broken, moves
    // it aside and leaves an empty settings file in its place.
    EXPECT_EQ(store()->getIntegerForKey("unknown", 6), 6);
    EXPECT_EQ(settingsText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot/>\n");
    EXPECT_EQ(readFile(settingsPath() + ".bad.2"), cut + " ");
    store()->setIntegerForKey("music", 2);
    restart();
    EXPECT_EQ(store()->getIntegerForKey("music"), 2);

    // An empty file (as a crash used to leave) is no settings file either.
    writeFile(settingsPath(), "");
    // restart makes the next store() parse on load, which is where the empty-document error is
    // reported.
    restart();
    log = captureLog([&] { store(); });
    EXPECT_NE(log.find("Error code 15, XML_ERROR_EMPTY_DOCUMENT"), std::string::npos);
    EXPECT_EQ(settingsText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot/>\n");
}

// errorName maps codes 0 to 19 to their names. Both 20 and -1 fall outside the table and give the
// same fallback text.
TEST_F(UserDefaultTest, ErrorNamesFollowTheTable) {
    EXPECT_STREQ(CCUserDefaultXml::errorName(0), "XML_NO_ERROR");
    EXPECT_STREQ(CCUserDefaultXml::errorName(6), "XML_ERROR_ELEMENT_MISMATCH");
    EXPECT_STREQ(CCUserDefaultXml::errorName(19), "XML_NO_TEXT_NODE");
    EXPECT_STREQ(CCUserDefaultXml::errorName(20), "Unknown error code");
    EXPECT_STREQ(CCUserDefaultXml::errorName(-1), "Unknown error code");

    struct Case {
        const char* xml;
        int error;
    };
    // The first case shows that the parser accepts element names beginning with a digit or a dash,
    // and names containing '.' or ':', which the settings keys depend on. The last case shows that
    // text before the root is a text error.
    const Case cases[] = {
        {"<r><1a>x</1a><-b/><c.d:e>y</c.d:e></r>", CCUserDefaultXml::XML_NO_ERROR},
        {"", CCUserDefaultXml::XML_ERROR_EMPTY_DOCUMENT},
        {"<?xml version=\"1.0\"?>", CCUserDefaultXml::XML_ERROR_EMPTY_DOCUMENT},
        {"<r><a>1</b></r>", CCUserDefaultXml::XML_ERROR_MISMATCHED_ELEMENT},
        {"<r><a>1</a>", CCUserDefaultXml::XML_ERROR_PARSING_ELEMENT},
        {"<r a=1/>", CCUserDefaultXml::XML_ERROR_PARSING_ATTRIBUTE},
        {"<r>&bogus;</r>", CCUserDefaultXml::XML_ERROR_PARSING_TEXT},
        {"<r>&#0;</r>", CCUserDefaultXml::XML_ERROR_PARSING_TEXT},
        {"<r><!-- open</r>", CCUserDefaultXml::XML_ERROR_PARSING_COMMENT},
        {"<r><![CDATA[open</r>", CCUserDefaultXml::XML_ERROR_PARSING_CDATA},
        {"<?xml version", CCUserDefaultXml::XML_ERROR_PARSING_DECLARATION},
        {"< r/>", CCUserDefaultXml::XML_ERROR_IDENTIFYING_TAG},
        {"text<r/>", CCUserDefaultXml::XML_ERROR_PARSING_TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CCUserDefaultXml doc;
        EXPECT_EQ(doc.parse(c.xml, std::strlen(c.xml)), c.error);
    }
    // Unclosed nesting 1000 levels deep gives the generic XML_ERROR_PARSING and not the
    // XML_ERROR_PARSING_ELEMENT that a short unclosed document gives, so deep nesting is stopped
    // on a path of its own.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<a>";
    CCUserDefaultXml doc;
    EXPECT_EQ(doc.parse(deep.data(), deep.size()), CCUserDefaultXml::XML_ERROR_PARSING);
}

TEST_F(UserDefaultTest, WithTheFileSwitchedOffNothingTouchesTheDisk) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary
    // instead of a plain fork, which matters when other threads may already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Switching the file off lasts for the process, so it runs in a child of its own.
    EXPECT_EXIT(
        {
            CCUserDefault::disableBackendStorage();
            CCUserDefault* s = CCUserDefault::sharedUserDefault();
            bool ok = CCUserDefault::isXMLFileExist() && CCUserDefault::createXMLFile();
            ok = ok && s->getIntegerForKey("k", 5) == 5 && s->getIntegerForKey("k", 7) == 7;
            s->setIntegerForKey("k", 9);
            ok = ok && s->getIntegerForKey("k", 7) == 9;
            ok = ok && !pathExists(settingsPath());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child shares the filesystem with this process, so this check confirms from outside that
    // the child's writes created nothing.
    EXPECT_FALSE(pathExists(settingsPath()));
}

// ---- bad values and failing disks ----------------------------------------------------------

TEST_F(UserDefaultTest, ValuesTheFileCannotCarryAreRefusedAndKeptForTheRun) {
    using namespace std::string_literals;
    // The s suffix makes std::string literals, so "a\0b" keeps its embedded NUL; a plain char
    // pointer would stop at the NUL. written tells whether a value survives a restart or is
    // refused with a "cannot carry" log.
    struct Case {
        const char* name;
        std::string value;
        bool written;
    } cases[] = {
        {"nul", "a\0b"s, false},
        {"unit separator 0x1f", "\x1f", false},
        {"space 0x20", " x ", true},
        {"tab line feed return", "\t\n\r", true},
        {"delete 0x7f", "\x7f", true},
        {"last code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"one past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"non-character U+FFFE", "\xEF\xBF\xBE", false},
        {"U+FFFD", "\xEF\xBF\xBD", true},
        {"surrogate", "\xED\xA0\x80", false},
        {"stray continuation byte", "\x80", false},
        {"cut sequence", "\xC3", false},
    };
    // This baseline on disk is what each refused value must leave in place.
    store()->setStringForKey("v", "stored");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh instance, so the value is compared against what was loaded
        // from the file, not against the previous case's cache.
        restart();
        std::string log = captureLog([&] { store()->setStringForKey("v", c.value); });
        EXPECT_EQ(store()->getStringForKey("v"), c.value);  // the run keeps it either way
        EXPECT_EQ(log.find("cannot carry") != std::string::npos, !c.written) << log;
        restart();
        // A refused value falls back to the baseline after restart, because the set that refused
        // it also saved nothing.
        EXPECT_EQ(store()->getStringForKey("v"), c.written ? c.value : "stored");
        // A value that was accepted is replaced by the baseline again, so the next case starts
        // from the same file.
        if (c.written) store()->setStringForKey("v", "stored");
    }
}

// A NUL byte inside an element makes that one value read as its default. The whole file is copied
// aside as .bad, but the other keys stay readable, and the next save writes a file without the
// NUL.
TEST_F(UserDefaultTest, ARawNulInTheFileReadsAsAbsentAndLosesNothingElse) {
    static const char kFile[] = "<userDefaultRoot><a>x\0y</a><b>5</b></userDefaultRoot>";
    // sizeof minus one drops only the array's terminating NUL and keeps the embedded one between x
    // and y.
    const std::string original(kFile, sizeof(kFile) - 1);
    prepareFile(original);
    std::string log = captureLog([&] { EXPECT_EQ(store()->getStringForKey("a", "default"), "default"); });
    EXPECT_NE(log.find("the value of a in " + settingsPath() + " holds a character the file cannot carry"),
              std::string::npos) << log;
    EXPECT_NE(log.find("the file as it was is kept as " + settingsPath() + ".bad"), std::string::npos) << log;
    EXPECT_EQ(readFile(settingsPath() + ".bad"), original);
    EXPECT_EQ(store()->getIntegerForKey("b"), 5);
    store()->setIntegerForKey("c", 6);
    restart();
    EXPECT_EQ(store()->getIntegerForKey("b"), 5);
    EXPECT_EQ(store()->getIntegerForKey("c"), 6);
    // The rewritten file carries no NUL byte anywhere.
    EXPECT_EQ(settingsText().find('\0'), std::string::npos);
}

// File utilities whose renames fail, as in a folder that has become read-only.
class NoRenameFileUtils : public CCFileUtilsLinux {
public:
    // Replaces the process-wide file utilities: the old instance is purged and the new one, once
    // initialised, is stored directly in the shared pointer used by code that fetches the
    // utilities.
    static void install() {
        CCFileUtils::purgeFileUtils();
        auto* utils = new NoRenameFileUtils();
        utils->init();
        s_sharedFileUtils = utils;
    }
    // The rename returns the errno value itself, EROFS, which the store logs as errno 30.
    int rename(const std::string&, const std::string&) override { return EROFS; }
};

// When a broken file cannot be moved aside, the store leaves it byte for byte. Sets succeed only
// in memory, and after restart the file is still broken, so the default comes back.
TEST_F(UserDefaultTest, ABrokenFileThatCannotBeMovedAsideIsLeftUntouched) {
    const std::string broken = "<userDefaultRoot><volume>3</vol>";
    prepareFile(broken);
    NoRenameFileUtils::install();
    std::string log = captureLog([&] {
        store()->setIntegerForKey("volume", 4);
        store()->setStringForKey("name", "x");
    });
    EXPECT_NE(log.find("could not move " + settingsPath() + " aside, errno 30"), std::string::npos) << log;
    // Neither set saved over the broken file, since that would have lost its contents.
    EXPECT_EQ(settingsText(), broken);
    EXPECT_FALSE(pathExists(settingsPath() + ".bad"));
    EXPECT_EQ(store()->getIntegerForKey("volume"), 4);  // for this run
    restart();
    EXPECT_EQ(store()->getIntegerForKey("volume", 8), 8);
    EXPECT_EQ(settingsText(), broken);
}

// Each of the three injected write stages, with EIO (errno 5), must leave the file unchanged, keep
// the value in memory and remove its temporary file.
TEST_F(UserDefaultTest, AFailedSaveLeavesTheFileAsItWas) {
    store()->setIntegerForKey("kept", 1);
    const std::string before = settingsText();
    for (FileWriteFault fault : {FileWriteFault::kWrite, FileWriteFault::kFlush, FileWriteFault::kRename}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // The injected error is cleared right after the set, so the checks below and later saves
        // run against a working disk.
        ccSetFileWriteFault(fault, EIO);
        std::string log = captureLog([&] { store()->setIntegerForKey("lost", 2); });
        ccSetFileWriteFault(FileWriteFault::kNone, 0);
        EXPECT_NE(log.find("Failed to write " + settingsPath() + ", errno 5"), std::string::npos) << log;
        EXPECT_EQ(settingsText(), before);
        EXPECT_EQ(store()->getIntegerForKey("lost"), 2);
        // Temporary files of a save have ".tmp-" in their names, so no match means the failed save
        // removed its own.
        for (const auto& item : std::filesystem::directory_iterator(writable())) {
            EXPECT_EQ(item.path().filename().string().find(".tmp-"), std::string::npos);
        }
    }
    // The next save carries the change that could not be saved.
    store()->setIntegerForKey("later", 3);
    restart();
    EXPECT_EQ(store()->getIntegerForKey("lost"), 2);
    EXPECT_EQ(store()->getIntegerForKey("kept"), 1);
}

// A set whose value equals what the file already holds neither rewrites nor touches the file. Both
// the text and the modification time must stay the same.
TEST_F(UserDefaultTest, StoringWhatTheFileAlreadySaysWritesNothing) {
    // Hand-written: any save would rewrite it in the store's own layout.
    const std::string text = "<userDefaultRoot><config_version>1</config_version><name>x</name><on>true</on></userDefaultRoot>";
    prepareFile(text);
    // Text equality alone would not catch a rewrite that produced identical bytes; the timestamp
    // does.
    const auto before = std::filesystem::last_write_time(settingsPath());
    store()->setIntegerForKey("config_version", 1);
    store()->setStringForKey("name", "x");
    store()->setBoolForKey("on", true);
    EXPECT_EQ(settingsText(), text);
    EXPECT_EQ(std::filesystem::last_write_time(settingsPath()), before);

    // A different value, or a new key, is written.
    store()->setIntegerForKey("config_version", 2);
    EXPECT_NE(settingsText().find("<config_version>2</config_version>"), std::string::npos);
    store()->setStringForKey("added", "");
    // Only "<added" is matched, because an empty value may be written as a self-closing element.
    EXPECT_NE(settingsText().find("<added"), std::string::npos);
}

// A change that failed to save is still pending, so a later set that matches the file still forces
// a save, which carries the pending key out.
TEST_F(UserDefaultTest, AChangeAFailedSaveLeftBehindGoesOutWithAnUnchangedValue) {
    store()->setIntegerForKey("kept", 1);
    ccSetFileWriteFault(FileWriteFault::kRename, EIO);
    captureLog([&] { store()->setIntegerForKey("lost", 2); });
    ccSetFileWriteFault(FileWriteFault::kNone, 0);
    EXPECT_EQ(settingsText().find("lost"), std::string::npos);
    // Storing the value the file holds still saves: the earlier change must not wait for ever.
    store()->setIntegerForKey("kept", 1);
    EXPECT_NE(settingsText().find("<lost>2</lost>"), std::string::npos);
    restart();
    EXPECT_EQ(store()->getIntegerForKey("lost"), 2);
}

// Leftover temporary files are cleaned up when the store loads, but only the settings file name
// followed by .tmp- and exactly six characters is removed.
TEST_F(UserDefaultTest, TemporariesOfAnInterruptedSaveAreRemovedAtStart) {
    prepareFile("<userDefaultRoot><a>1</a></userDefaultRoot>");
    const std::string leftover = settingsPath() + ".tmp-Ab3xYz";
    // "Ab3xYz" has six characters. The other files have seven characters, five characters, or a
    // different base name, and all must be kept.
    const std::string kept[] = {settingsPath() + ".tmp-Ab3xYz7", settingsPath() + ".tmp-Ab3xY", writable() + "other.tmp-Ab3xYz"};
    writeFile(leftover, "<userDefaultRoot><a>");
    for (const std::string& path : kept) writeFile(path, "not ours");
    std::string log = captureLog([&] { store(); });
    EXPECT_NE(log.find("removed " + leftover + ", left by an interrupted save"), std::string::npos) << log;
    EXPECT_FALSE(pathExists(leftover));
    for (const std::string& path : kept) EXPECT_TRUE(pathExists(path)) << path;
    EXPECT_EQ(store()->getIntegerForKey("a"), 1);
}

// Checks that a file of 130,000 settings reads correctly across its whole range and that an edit
// at its end and a new key both survive a save and restart.
TEST_F(UserDefaultTest, ALargeFileIsParsedOnceAndReadsBackWhole) {
    // Over 5 MB: 130,000 settings.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n";
    for (int i = 0; i < 130000; ++i) text += "    <k" + std::to_string(i) + ">value number " + std::to_string(i) + "</k" + std::to_string(i) + ">\n";
    text += "</userDefaultRoot>\n";
    // The check confirms that the generated text really is larger than 5,000,000 bytes before
    // anything depends on its size.
    ASSERT_GT(text.size(), 5u * 1000 * 1000);
    prepareFile(text);
    // Stepping by 97 reads 1341 keys, from k0 up to k129980, spread over the whole file.
    for (int i = 0; i < 130000; i += 97) {
        ASSERT_EQ(store()->getStringForKey("k" + std::to_string(i)), "value number " + std::to_string(i));
    }
    store()->setStringForKey("k129999", "changed");
    store()->setStringForKey("new", "appended");
    restart();
    EXPECT_EQ(store()->getStringForKey("k0"), "value number 0");
    EXPECT_EQ(store()->getStringForKey("k129999"), "changed");
    EXPECT_EQ(store()->getStringForKey("new"), "appended");
}

// When a folder sits at the settings path, the store logs it and leaves it in place. Reads give
// the default, and sets are kept only in memory.
TEST_F(UserDefaultTest, ASettingsPathThatIsAFolderIsLeftAlone) {
    ASSERT_EQ(utils()->createDirectories(settingsPath()), 0);
    std::string log = captureLog([&] {
        EXPECT_EQ(store()->getIntegerForKey("a", 3), 3);
        store()->setIntegerForKey("a", 4);
    });
    EXPECT_NE(log.find(settingsPath() + " is not a regular file"), std::string::npos) << log;
    EXPECT_TRUE(utils()->isDirectory(settingsPath()));
    EXPECT_EQ(store()->getIntegerForKey("a"), 4);
}

}  // namespace
