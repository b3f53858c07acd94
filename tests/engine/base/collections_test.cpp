/*
 * Tests for the engine's reference-counted containers (dictionary, set, string) and for the pretty
 * printer. They check retain counts, key order, numeric conversions, copy depth and exact rendered
 * text. Every test runs under CollectionFixture, which gives it a fresh autorelease pool and
 * purges the pool manager afterwards, so objects made by the create() factories are released at
 * teardown. The keyTexts and render helpers turn dictionary keys and printed output into plain std
 * values that assertions can compare directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCString.h"
#include "engine/base/ccRandom.h"
#include "tests/engine/base/object_probe.h"

using namespace q2d;
using quorvex_test::Probe;

namespace {

// SetUp pushes a pool so each test's autoreleased objects collect there. TearDown purges the whole
// pool manager, which releases them. drain pops that pool early.
class CollectionFixture : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { CCPoolManager::purgePoolManager(); }
    void drain() { CCPoolManager::sharedPoolManager()->pop(); }
};

// The key texts of allKeys, in order.
std::vector<std::string> keyTexts(CCDictionary* dict) {
    std::vector<std::string> texts;
    CCArray* keys = dict->allKeys();
    // allKeys returns null rather than an empty array when the dictionary holds nothing, as
    // LookupsOnEmptyAndMismatchedKeys expects, so this yields an empty vector.
    if (keys == nullptr) {
        return texts;
    }
    CCObject* key = nullptr;
    // The cast assumes string keys. Integer-keyed dictionaries hand back CCInteger keys instead,
    // so call this only on string-keyed ones.
    CCARRAY_FOREACH(keys, key) { texts.push_back(static_cast<CCString*>(key)->getString()); }
    return texts;
}

// Runs a fresh printer at its default indent over the object and returns the accumulated text.
// Compare the indent-1 printer at the end of RendersCollectionsExactly, which adds a leading tab
// per line.
std::string render(CCObject* object) {
    CCPrettyPrinter printer;
    object->acceptVisitor(printer);
    return printer.getResult();
}

}  // namespace

using DictionaryTest = CollectionFixture;

// Only a carries the destruction counter, so the final count shows whether a was freed exactly
// once. The dictionary comes from new, not create(), so its release destroys it.
TEST_F(DictionaryTest, ReplacingAKeyMovesItToTheEnd) {
    int destroyed = 0;
    Probe* a = new Probe('A', &destroyed);
    Probe* b = new Probe('B');
    Probe* c = new Probe('C');
    CCDictionary* dict = new CCDictionary();
    dict->setObject(a, "k");
    dict->setObject(b, "j");
    a->retain();
    dict->setObject(c, "k");
    // a starts at 1 from new, goes to 2 when stored and 3 after the extra retain; the replacement
    // then releases one, leaving 2.
    EXPECT_EQ(a->retainCount(), 2u);  // released once by the replacement
    // The replaced key is taken out and appended again, so "k" now follows "j".
    EXPECT_EQ(keyTexts(dict), (std::vector<std::string>{"j", "k"}));
    EXPECT_EQ(dict->objectForKey("k"), c);

    // Storing the object that is already there changes nothing.
    dict->setObject(b, "j");
    // 1 from new plus 1 held by the dictionary. Re-storing the same object neither retains it
    // again nor moves its key.
    EXPECT_EQ(b->retainCount(), 2u);
    EXPECT_EQ(keyTexts(dict), (std::vector<std::string>{"j", "k"}));

    dict->release();
    EXPECT_EQ(b->retainCount(), 1u);
    EXPECT_EQ(c->retainCount(), 1u);
    // Two releases take a from 2 to 0, which triggers the single counted destruction.
    a->release();
    a->release();
    b->release();
    c->release();
    EXPECT_EQ(destroyed, 1);
}

// Keys range from empty to 5000 characters, plus two that share their last 256 characters, so
// truncation or suffix-only keying would collide or lose entries.
TEST_F(DictionaryTest, LongKeysAreKeptWhole) {
    const std::string tail(256, 'z');
    const std::string keys[] = {
        "",
        "k",
        std::string(256, 'a'),
        std::string(257, 'a'),
        "first-" + tail,
        "second-" + tail,  // same last 256 characters as the one above
        std::string(5000, 'q'),
    };
    CCDictionary* dict = CCDictionary::create();
    for (const std::string& key : keys) {
        dict->setObject(CCString::create("value of " + key), key);
    }
    // All seven keys are distinct, so each must get its own entry.
    ASSERT_EQ(dict->count(), std::size(keys));
    for (const std::string& key : keys) {
        const CCString* value = dict->valueForKey(key);
        EXPECT_EQ(value->getString(), "value of " + key) << "key of length " << key.size();
    }
    std::vector<std::string> expected(std::begin(keys), std::end(keys));
    // allKeys lists keys in insertion order, including the empty one first.
    EXPECT_EQ(keyTexts(dict), expected);

    // The copy keeps them whole too.
    CCDictionary* copied = CCDictionary::createWithDictionary(dict);
    EXPECT_EQ(keyTexts(copied), expected);
    // keys[6] is the 5000-character key, checked in the copy after copying.
    EXPECT_NE(copied->objectForKey(keys[6]), nullptr);

    dict->removeObjectForKey(keys[4]);
    // Removing one of the keys that share a tail must leave the other one in place.
    EXPECT_EQ(dict->objectForKey(keys[4]), nullptr);
    EXPECT_NE(dict->objectForKey(keys[5]), nullptr);
}

TEST_F(DictionaryTest, LookupsOnEmptyAndMismatchedKeys) {
    CCDictionary* dict = CCDictionary::create();
    EXPECT_EQ(dict->objectForKey("x"), nullptr);
    EXPECT_EQ(dict->objectForKey(3), nullptr);
    // An empty dictionary reports null for allKeys, not an empty array.
    EXPECT_EQ(dict->allKeys(), nullptr);
    EXPECT_EQ(dict->randomObject(), nullptr);
    EXPECT_EQ(dict->count(), 0u);
    dict->removeObjectForKey("x");  // nothing to do

    dict->setObject(CCInteger::create(10), 7);
    // The first insertion fixes the key kind. An integer key here sets kCCDictInt.
    EXPECT_EQ(dict->m_eKeyType, kCCDictInt);
    EXPECT_EQ(dict->objectForKey(8), nullptr);
    ::testing::internal::CaptureStdout();
    dict->setObject(CCInteger::create(11), "7");  // other key kind: refused and logged
    // The refusal writes a log line to stdout, so the captured text is not empty.
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(dict->count(), 1u);
    EXPECT_EQ(dict->objectForKey("7"), nullptr);

    // A non-string value reads as an empty string, never null.
    const CCString* value = dict->valueForKey(7);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->length(), 0u);
    // A key that was never stored also reads as an empty string.
    EXPECT_EQ(dict->valueForKey(99)->length(), 0u);

    // The key kind survives emptying.
    dict->removeAllObjects();
    EXPECT_EQ(dict->m_eKeyType, kCCDictInt);
    EXPECT_EQ(dict->allKeys(), nullptr);
    // Emptying also resets the element list to null, while the key kind stays set.
    EXPECT_EQ(dict->m_pElementList, nullptr);
}

// One object is stored under three keys to check per-key retains and reverse lookup. Key 0 gets a
// string value instead.
TEST_F(DictionaryTest, IntegerKeysAndKeysForObject) {
    Probe* shared = new Probe('S');
    CCDictionary* dict = CCDictionary::create();
    const int keys[] = {-5, 0, 42, INT_MAX};
    for (int key : keys) {
        dict->setObject(key == 0 ? static_cast<CCObject*>(CCString::create("zero")) : shared, key);
    }
    // 1 from new plus one retain for each of the three keys it is stored under.
    EXPECT_EQ(shared->retainCount(), 4u);

    CCArray* all = dict->allKeys();
    ASSERT_EQ(all->count(), 4u);
    for (unsigned int i = 0; i < 4; ++i) {
        // Integer keys come back as CCInteger objects in insertion order: -5, 0, 42, INT_MAX.
        EXPECT_EQ(static_cast<CCInteger*>(all->objectAtIndex(i))->getValue(), keys[i]);
    }
    CCArray* forShared = dict->allKeysForObject(shared);
    ASSERT_EQ(forShared->count(), 3u);
    // The three matching keys keep insertion order, so INT_MAX is last.
    EXPECT_EQ(static_cast<CCInteger*>(forShared->objectAtIndex(2))->getValue(), INT_MAX);
    Probe absent('X');
    CCArray* forAbsent = dict->allKeysForObject(&absent);
    ASSERT_NE(forAbsent, nullptr);
    // With no matching key the result is an empty array, not null.
    EXPECT_EQ(forAbsent->count(), 0u);

    EXPECT_EQ(dict->valueForKey(0)->getString(), "zero");
    dict->removeObjectForKey(42);
    // Key 43 was never stored, so only the removal of 42 takes the count from 4 to 3.
    dict->removeObjectForKey(43);
    EXPECT_EQ(dict->count(), 3u);
    EXPECT_EQ(shared->retainCount(), 3u);
    dict->removeAllObjects();
    // removeAllObjects drops the two remaining references, taking the count from 3 to 1.
    EXPECT_EQ(shared->retainCount(), 1u);
    shared->release();
}

TEST_F(DictionaryTest, RemoveObjectsForKeysAndWalk) {
    CCDictionary* dict = CCDictionary::create();
    for (const char* key : {"a", "b", "c", "d"}) {
        dict->setObject(CCString::create(key), key);
    }
    // Absent keys in the list such as "zz" are skipped, and only "b" goes.
    dict->removeObjectsForKeys(CCArray::create(CCString::create("b"), CCString::create("zz"), nullptr));
    EXPECT_EQ(keyTexts(dict), (std::vector<std::string>{"a", "c", "d"}));

    // The walk survives removing the entry it stands on.
    std::string walked;
    CCDICT_FOREACH(dict, element) {
        walked += element->getStrKey();
        if (std::string(element->getStrKey()) == "c") {
            // The method name is spelled as declared. It removes the current element while the
            // loop still holds it.
            dict->removeObjectForElememt(element);
        }
    }
    // "d" is still visited after "c" is removed.
    EXPECT_EQ(walked, "acd");
    EXPECT_EQ(keyTexts(dict), (std::vector<std::string>{"a", "d"}));
}

TEST_F(DictionaryTest, CopyIsDeepAndKeepsOrder) {
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("1"), "second");
    dict->setObject(CCString::create("2"), "first");
    CCDictionary* copied = static_cast<CCDictionary*>(dict->copy());
    // copy() returns an object the caller owns with count 1, and the test releases it by hand.
    EXPECT_EQ(copied->retainCount(), 1u);
    EXPECT_EQ(keyTexts(copied), keyTexts(dict));
    for (const char* key : {"second", "first"}) {
        // Values are cloned, not shared: each pair differs in identity but compares equal, and the
        // copy holds the only reference.
        EXPECT_NE(copied->objectForKey(key), dict->objectForKey(key));
        EXPECT_TRUE(copied->objectForKey(key)->isEqual(dict->objectForKey(key)));
        EXPECT_EQ(copied->objectForKey(key)->retainCount(), 1u);
    }
    copied->release();

    CCDictionary* empty = static_cast<CCDictionary*>(CCDictionary::create()->copy());
    // Copying an empty dictionary keeps the unset key kind.
    EXPECT_EQ(empty->m_eKeyType, kCCDictUnknown);
    empty->release();
}

TEST_F(DictionaryTest, RandomObjectPicksStoredValues) {
    // A fixed seed makes the 300 draws repeatable, so the check that all three values appear
    // cannot flake.
    ccRandomSeed(777);
    CCDictionary* dict = CCDictionary::create();
    std::set<CCObject*> stored;
    for (const char* key : {"a", "b", "c"}) {
        CCString* value = CCString::create(key);
        dict->setObject(value, key);
        stored.insert(value);
    }
    std::set<CCObject*> seen;
    for (int draw = 0; draw < 300; ++draw) {
        CCObject* picked = dict->randomObject();
        ASSERT_EQ(stored.count(picked), 1u);
        seen.insert(picked);
    }
    EXPECT_EQ(seen.size(), 3u);
}

using SetTest = CollectionFixture;

TEST_F(SetTest, EachMemberHoldsOneReference) {
    Probe* probe = new Probe('P');
    CCSet* set = CCSet::create();
    set->addObject(probe);
    set->addObject(probe);
    // A second add of a member is ignored, so the count stays 1 and the set holds one reference:
    // new 1 plus set 1 is 2.
    EXPECT_EQ(set->count(), 1);
    EXPECT_EQ(probe->retainCount(), 2u);
    set->removeObject(probe);
    EXPECT_FALSE(set->containsObject(probe));
    EXPECT_EQ(probe->retainCount(), 1u);
    set->removeObject(probe);  // not a member: nothing
    EXPECT_EQ(probe->retainCount(), 1u);
    probe->release();
}

// Set iteration runs in ascending pointer order, not insertion order. anyObject returns the first
// member in that order, or null when the set is empty.
TEST_F(SetTest, MembersInAddressOrderAndCopies) {
    Probe* probes[3] = {new Probe('a'), new Probe('b'), new Probe('c')};
    CCSet* set = CCSet::create();
    EXPECT_EQ(set->anyObject(), nullptr);
    for (Probe* probe : probes) {
        set->addObject(probe);
    }
    std::vector<CCObject*> order(set->begin(), set->end());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_LT(order[0], order[1]);
    EXPECT_LT(order[1], order[2]);
    EXPECT_EQ(set->anyObject(), order[0]);

    CCSet* copied = set->copy();
    EXPECT_EQ(copied->count(), 3);
    // 1 from new, 1 from the set, 1 from the copy: the copy retains the same members instead of
    // cloning them.
    EXPECT_EQ(probes[0]->retainCount(), 3u);
    copied->release();
    set->removeAllObjects();
    EXPECT_EQ(set->count(), 0);
    for (Probe* probe : probes) {
        // With the copy released and the set emptied, only the reference from new remains.
        EXPECT_EQ(probe->retainCount(), 1u);
        probe->release();
    }
}

using StringTest = CollectionFixture;

// boolValue is false only for "", "0" and "false", matched exactly, so "False" and "00" are true.
// intValue skips leading spaces, stops at the first non-digit, truncates "2.5" to 2 and clamps
// out-of-range text to INT_MAX or INT_MIN.
TEST_F(StringTest, NumericConversions) {
    struct Case {
        const char* text;
        bool boolValue;
        int intValue;
        double doubleValue;
    };
    const Case cases[] = {
        {"", false, 0, 0.0},
        {"0", false, 0, 0.0},
        {"false", false, 0, 0.0},
        {"False", true, 0, 0.0},
        {"no", true, 0, 0.0},
        {"00", true, 0, 0.0},
        {"true", true, 0, 0.0},
        {"12abc", true, 12, 12.0},
        {"  -7", true, -7, -7.0},
        {"2.5", true, 2, 2.5},
        {"99999999999", true, INT_MAX, 99999999999.0},
        {"-99999999999", true, INT_MIN, -99999999999.0},
    };
    for (const Case& c : cases) {
        CCString text(c.text);
        EXPECT_EQ(text.boolValue(), c.boolValue) << '"' << c.text << '"';
        EXPECT_EQ(text.intValue(), c.intValue) << '"' << c.text << '"';
        // uintValue matches the int result converted to unsigned, so "-7" gives UINT_MAX - 6.
        EXPECT_EQ(text.uintValue(), static_cast<unsigned int>(c.intValue)) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(text.doubleValue(), c.doubleValue) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(text.floatValue(), static_cast<float>(c.doubleValue)) << '"' << c.text << '"';
    }
    // Text beyond float range converts to HUGE_VALF rather than a finite value.
    EXPECT_EQ(CCString("1e300").floatValue(), HUGE_VALF);
}

TEST_F(StringTest, CompareAndEquality) {
    struct Case {
        const char* other;
        int expected;
    };
    // compare returns exactly -1, 0 or 1. Bytes compare as unsigned, so the 0xff byte sorts after
    // 'a'.
    const Case cases[] = {{"abd", -1}, {"abc", 0}, {"ab", 1}, {"", 1}, {"\xff", -1}};
    CCString abc("abc");
    for (const Case& c : cases) {
        EXPECT_EQ(abc.compare(c.other), c.expected) << c.other;
    }
    CCString same("abc");
    CCInteger number(1);
    EXPECT_TRUE(abc.isEqual(&same));
    EXPECT_FALSE(abc.isEqual(&number));
    EXPECT_FALSE(abc.isEqual(nullptr));
}

TEST_F(StringTest, FactoriesAndFormatting) {
    EXPECT_EQ(CCString::createWithFormat("%d-%s", 7, "x")->getString(), "7-x");
    const unsigned char bytes[] = {'a', 0, 'b'};
    // createWithData copies the given bytes, but the text ends at the embedded zero, giving "a".
    EXPECT_EQ(CCString::createWithData(bytes, 3)->getString(), "a");
    EXPECT_EQ(CCString::createWithData(bytes + 2, 1)->getString(), "b");  // no terminator needed
    // Null data yields no string at all.
    EXPECT_EQ(CCString::createWithData(nullptr, 3), nullptr);

    // Formatted text is cut at 102,399 characters.
    std::string longText(150000, 'w');
    CCString* cut = CCString::createWithFormat("%s", longText.c_str());
    // The 150000-character input comes back as exactly 102399 characters.
    EXPECT_EQ(cut->length(), 102399u);

    CCString* string = CCString::create("old");
    // initWithFormat on an existing string replaces its old text.
    EXPECT_TRUE(string->initWithFormat("%03d", 5));
    EXPECT_EQ(string->getString(), "005");

    CCString* copied = static_cast<CCString*>(string->copy());
    EXPECT_NE(copied, string);
    EXPECT_EQ(copied->getString(), "005");
    EXPECT_EQ(copied->retainCount(), 1u);
    copied->release();

    CCString assigned;
    assigned = *string;
    EXPECT_EQ(assigned.getString(), "005");
    // Assignment copies the text, but the target keeps its own count of 1.
    EXPECT_EQ(assigned.retainCount(), 1u);
}

using PrettyPrinterTest = CollectionFixture;

// Expected strings are exact. Arrays number entries with two digits, nest one tab deeper per
// level, and print float and double values with six decimals. Integer-keyed dictionaries print an
// empty name before the colon. A set ends with a trailing newline, while bools and strings print
// bare.
TEST_F(PrettyPrinterTest, RendersCollectionsExactly) {
    struct Case {
        const char* name;
        CCObject* object;
        std::string expected;
    };
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCBool::create(true), "flag");
    dict->setObject(CCArray::create(CCFloat::create(1.5f), CCDouble::create(0.25), nullptr), "list");
    CCDictionary* byNumber = CCDictionary::create();
    byNumber->setObject(CCString::create("x"), 3);
    CCSet* set = CCSet::create();
    set->addObject(CCInteger::create(4));
    const Case cases[] = {
        {"array", CCArray::create(CCInteger::create(1), CCInteger::create(2), nullptr),
         "\n<array>\n\t00: 1\n\t01: 2\n</array>"},
        {"empty array", CCArray::create(), "\n<array>\n\n</array>"},
        {"nested", dict,
         "\n<dict>\n\tflag: true\n\tlist: \n\t<array>\n\t\t00: 1.500000\n\t\t01: 0.250000\n\t</array>\n</dict>"},
        {"integer keys", byNumber, "\n<dict>\n\t: x\n</dict>"},
        {"set", set, "\n<set>\n\t4\n</set>\n"},
        {"bool false", CCBool::create(false), "false"},
        {"string", CCString::create("text"), "text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render(c.object), c.expected) << c.name;
    }

    // Objects without a visit of their own print their address.
    CCObject plain;
    char address[32];
    // The expected text is the object's address formatted with %p.
    std::snprintf(address, sizeof(address), "%p", static_cast<void*>(&plain));
    EXPECT_EQ(render(&plain), address);

    CCPrettyPrinter printer(1);
    CCArray::create(CCInteger::create(9), nullptr)->acceptVisitor(printer);
    // Starting at indent 1 adds one tab before every line, including the leading one.
    EXPECT_EQ(printer.getResult(), "\n\t<array>\n\t\t00: 9\n\t</array>");
    printer.clear();
    // clear empties the accumulated result.
    EXPECT_EQ(printer.getResult(), "");
}
