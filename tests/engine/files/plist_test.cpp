/*
 * Checks the property-list reader and writer and the SAX parser beneath them. plistFile wraps a
 * body in the XML declaration and plist element in the scratch folder, and text() turns any
 * non-string into a marker so a wrong type fails a comparison rather than crashing. Readers hand
 * back objects holding the caller's own reference, so each test releases what it gets. The
 * writer's output is parsed again with tinyxml2 to prove it well formed, and RecordingDelegator
 * turns parser callbacks into strings so event order can be compared as one list.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCSAXParser.h"
#include "tests/engine/files/files_fixture.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

class PlistTest : public FilesTest {
protected:
    std::string plistFile(const std::string& name, const std::string& body) {
        std::string path = scratch(name);
        writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n");
        return path;
    }
};

// Returns the string's text, or a marker for null or any other object type.
std::string text(CCObject* object) {
    auto* string = dynamic_cast<CCString*>(object);
    return string ? string->getString() : std::string("<not a string>");
}

// Every scalar is read as a string: integers as digits, true and false as "1" and "0", reals as
// text, and entities decoded; date and data values make no entry, so 10 keys give 8.
TEST_F(PlistTest, ReadsADictionaryOfStrings) {
    std::string path = plistFile("d.plist",
                                 "<dict>"
                                 "<key>a</key><integer>5</integer>"
                                 "<key>b</key><true/>"
                                 "<key>c</key><false/>"
                                 "<key>r</key><real>1.5</real>"
                                 "<key>s</key><string>x &amp; y</string>"
                                 "<key>when</key><date>2020-01-01T00:00:00Z</date>"
                                 "<key>blob</key><data>AAEC</data>"
                                 "<key>list</key><array><string>one</string><string>two</string></array>"
                                 "<key>inner</key><dict><key>k</key><string>v</string></dict>"
                                 "<key>after</key><string>last</string>"
                                 "</dict>");
    CCDictionary* dict = utils()->createCCDictionaryWithContentsOfFile(path);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->retainCount(), 1u);  // the caller's own reference, not autoreleased
    EXPECT_EQ(text(dict->objectForKey("a")), "5");
    EXPECT_EQ(text(dict->objectForKey("b")), "1");
    EXPECT_EQ(text(dict->objectForKey("c")), "0");
    EXPECT_EQ(text(dict->objectForKey("r")), "1.5");
    EXPECT_EQ(text(dict->objectForKey("s")), "x & y");
    EXPECT_EQ(dict->objectForKey("when"), nullptr);
    EXPECT_EQ(dict->objectForKey("blob"), nullptr);
    auto* list = dynamic_cast<CCArray*>(dict->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(text(list->objectAtIndex(0)), "one");
    EXPECT_EQ(text(list->objectAtIndex(1)), "two");
    auto* inner = dynamic_cast<CCDictionary*>(dict->objectForKey("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(text(inner->objectForKey("k")), "v");
    // A key after nested containers still lands in the outer dictionary, so the parser has
    // returned to the right level.
    EXPECT_EQ(text(dict->objectForKey("after")), "last");
    EXPECT_EQ(dict->count(), 8u);
    dict->release();
}

TEST_F(PlistTest, ReadsArrays) {
    std::string rooted = plistFile("a.plist",
                                   "<array><string>a</string><dict><key>k</key><true/></dict>"
                                   "<array><integer>1</integer></array><string>z</string></array>");
    CCArray* array = utils()->createCCArrayWithContentsOfFile(rooted);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->count(), 4u);
    EXPECT_EQ(text(array->objectAtIndex(0)), "a");
    // A dictionary nested inside an array still reads its true value as "1".
    EXPECT_EQ(text(dynamic_cast<CCDictionary*>(array->objectAtIndex(1))->objectForKey("k")), "1");
    EXPECT_EQ(text(dynamic_cast<CCArray*>(array->objectAtIndex(2))->objectAtIndex(0)), "1");
    EXPECT_EQ(text(array->objectAtIndex(3)), "z");
    array->release();

    // A dictionary read as an array: the array current at the end, or null when there is none.
    std::string inDict = plistFile("b.plist",
                                   "<dict><key>first</key><array><string>1</string></array>"
                                   "<key>second</key><array><string>2</string></array>"
                                   "<key>more</key><string>3</string></dict>");
    array = utils()->createCCArrayWithContentsOfFile(inDict);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(text(array->objectAtIndex(0)), "2");
    array->release();
    std::string noArray = plistFile("c.plist", "<dict><key>k</key><string>v</string></dict>");
    EXPECT_EQ(utils()->createCCArrayWithContentsOfFile(noArray), nullptr);
    // Read as a dictionary, the first dictionary met is the root, wherever it sits.
    CCDictionary* first = utils()->createCCDictionaryWithContentsOfFile(rooted);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(first->objectForKey("k")), "1");
    first->release();
}

// A missing file, an empty file and an unclosed dictionary all give null.
TEST_F(PlistTest, UnreadableOrBrokenFilesGiveNull) {
    EXPECT_EQ(utils()->createCCDictionaryWithContentsOfFile(scratch("missing.plist")), nullptr);
    writeFile(scratch("empty.plist"), "");
    EXPECT_EQ(utils()->createCCDictionaryWithContentsOfFile(scratch("empty.plist")), nullptr);
    writeFile(scratch("broken.plist"), "<plist><dict><key>a</key><string>b</string></plist>");
    EXPECT_EQ(utils()->createCCDictionaryWithContentsOfFile(scratch("broken.plist")), nullptr);
}

TEST_F(PlistTest, WritesAWellFormedPropertyListThatReadsBack) {
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("hello <&> world"), "greeting");
    CCArray* list = CCArray::create();
    list->addObject(CCString::create("one"));
    CCDictionary* nested = CCDictionary::create();
    nested->setObject(CCString::create("deep"), "k");
    list->addObject(nested);
    dict->setObject(list, "list");
    // An integer object is not a property-list type: the writer logs this and writes only its key.
    dict->setObject(CCInteger::create(7), "number");
    dict->setObject(CCString::create(""), "empty");

    std::string path = scratch("out.plist");
    bool saved = false;
    // Saving still succeeds despite the unsupported value.
    std::string log = captureLog([&] { saved = utils()->writeToFile(dict, path); });
    ASSERT_TRUE(saved);
    EXPECT_NE(log.find("This type cannot appear in property list"), std::string::npos);

    std::string written = readFile(path);
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(written.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"),
              std::string::npos);
    EXPECT_NE(written.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_NE(written.find("<key>number</key>\n"), std::string::npos);

    // Well formed: a strict parser takes the whole document, the document-type line included.
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(written.c_str(), written.size()), tinyxml2::XML_SUCCESS);
    // The first node is the XML declaration and the second is the document type, which tinyxml2
    // keeps as an unknown node.
    const tinyxml2::XMLNode* second = doc.FirstChild()->NextSibling();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->ToUnknown(), nullptr);
    EXPECT_EQ(std::string(second->Value()).rfind("DOCTYPE plist PUBLIC", 0), 0u);

    CCDictionary* back = utils()->createCCDictionaryWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(text(back->objectForKey("greeting")), "hello <&> world");
    // An empty string is written and read back as an empty string, not dropped.
    EXPECT_EQ(text(back->objectForKey("empty")), "");
    auto* backList = dynamic_cast<CCArray*>(back->objectForKey("list"));
    ASSERT_NE(backList, nullptr);
    ASSERT_EQ(backList->count(), 2u);
    EXPECT_EQ(text(dynamic_cast<CCDictionary*>(backList->objectAtIndex(1))->objectForKey("k")), "deep");
    // The number's key was written alone, so the key that follows it stays paired correctly.
    EXPECT_EQ(back->objectForKey("number"), nullptr);
    back->release();
}

// Records the events a document produces.
class RecordingDelegator : public CCSAXDelegator {
public:
    // atts is either null or alternating names and values ending in null, so each step moves two
    // entries; ctx is kept to show which object the parser passes.
    void startElement(void* ctx, const char* name, const char** atts) override {
        std::string line = std::string("start ") + name;
        for (const char** a = atts; a && *a; a += 2) line += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(line);
        context = ctx;
    }
    void endElement(void*, const char* name) override { events.push_back(std::string("end ") + name); }
    // The text is not NUL-terminated, so only len bytes are taken.
    void textHandler(void*, const char* s, int len) override { events.push_back("text " + std::string(s, len)); }
    std::vector<std::string> events;
    void* context = nullptr;
};

// The self-closing tile yields both a start and an end event, and entities in text arrive already
// decoded.
TEST_F(PlistTest, SaxParserReportsElementsAttributesAndText) {
    RecordingDelegator delegator;
    CCSAXParser parser;
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&delegator);
    const char* xml = "<map w=\"2\" h=\"3\"><tile gid=\"7\"/>text &lt;1&gt;</map>";
    ASSERT_TRUE(parser.parse(xml, static_cast<unsigned>(std::strlen(xml))));
    EXPECT_EQ(delegator.events, (std::vector<std::string>{"start map w=2 h=3", "start tile gid=7", "end tile",
                                                          "text text <1>", "end map"}));
    EXPECT_EQ(delegator.context, &parser);
    // Parsing from a missing file returns false.
    EXPECT_FALSE(parser.parse(scratch("missing.xml").c_str()));
}

}  // namespace

// Each bad file gives null plus two log lines: a specific reason and a general line naming the
// file.
TEST_F(PlistTest, EmptyAndMalformedXmlAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"empty.plist", "", "is empty"},
        {"blank.plist", "   \n", "holds no element"},
        {"cut.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>x</string>", "malformed XML"},
        {"mismatched.plist", "<plist><dict></array></plist>", "malformed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch(c.name), c.content);
        // Preset to a non-null value so the check proves the call really returned null.
        CCDictionary* dict = reinterpret_cast<CCDictionary*>(1);
        std::string log = captureLog([&] { dict = utils()->createCCDictionaryWithContentsOfFile(scratch(c.name)); });
        EXPECT_EQ(dict, nullptr);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find("CCDictMaker: property list " + scratch(c.name) + " is unreadable or malformed"),
                  std::string::npos) << log;
        CCSAXParser parser;
        // The bare parser refuses the same bytes; its log output is captured and discarded.
        captureLog([&] { EXPECT_FALSE(parser.parse(c.content.c_str(), static_cast<unsigned>(c.content.size()))); });
    }
}
