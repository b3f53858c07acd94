/*
 * Tests reference counting, autorelease pools and object arrays: CCArray, the raw ccArray, and
 * ccValueArray, which holds plain pointers. Probe objects count their own destruction, which shows
 * exactly when the last reference goes. PoolFixture pushes a pool before each test and purges the
 * pool manager after it, so autoreleases have somewhere to go and nothing carries over.
 * ArrayFixture adds seven probes, each held once by the fixture. Its TearDown drains the pool and
 * then requires every probe to be back at a retain count of one, so a leaked or missing retain in
 * any array method fails the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCString.h"
#include "engine/base/ccCArray.h"
#include "engine/base/ccRandom.h"
#include "tests/engine/base/object_probe.h"

using namespace q2d;
using quorvex_test::namesOf;
using quorvex_test::Probe;

namespace {

// Every test starts with the director's bottom pool and ends with the manager purged.
class PoolFixture : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    // Purging drains every pool and drops the manager itself.
    void TearDown() override { CCPoolManager::purgePoolManager(); }
    CCPoolManager* pools() { return CCPoolManager::sharedPoolManager(); }
};

}  // namespace

using ObjectTest = PoolFixture;

TEST_F(ObjectTest, NewObjectHasCountOneAndTheNextId) {
    CCObject* first = new CCObject();
    CCObject* second = new CCObject();
    // IDs come from a running counter, so consecutive objects differ by one.
    EXPECT_EQ(second->m_uObjectID, first->m_uObjectID + 1);
    EXPECT_EQ(second->retainCount(), 1u);
    EXPECT_TRUE(second->isSingleReference());
    EXPECT_EQ(second->autoreleaseCount(), 0u);
    EXPECT_EQ(second->m_nScriptID, 0);
    // A base object has no copy; Probe overrides copyWithZone to supply one.
    EXPECT_EQ(second->copy(), nullptr);  // no copy support by default
    // isEqual on a base object compares identity.
    EXPECT_TRUE(second->isEqual(second));
    EXPECT_FALSE(second->isEqual(first));
    first->release();
    second->release();
}

TEST_F(ObjectTest, DeletingAnObjectStillReferencedIsLogged) {
    struct Case {
        int extraRetains;
        std::string expectedLog;
    };
    // One owner plus two retains gives the logged count of 3, while a sole owner is deleted
    // silently.
    const Case cases[] = {
        {2, "Object being deleted with ref count 3\n"},
        {0, ""},
    };
    for (const Case& c : cases) {
        CCObject* object = new CCObject();
        for (int i = 0; i < c.extraRetains; ++i) {
            object->retain();
        }
        ::testing::internal::CaptureStdout();
        // delete skips release, so the count is still raised when the object goes.
        delete object;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expectedLog) << "retains " << c.extraRetains;
    }
}

using PoolTest = PoolFixture;

TEST_F(PoolTest, PopReleasesThePoolsReferences) {
    struct Case {
        const char* name;
        int retains;
        int autoreleases;
        bool survives;
    };
    // A probe starts at 1 + retains, and each pop releases it once per autorelease: 1 - 1 = 0
    // dies, 2 - 1 survives, 2 - 2 dies, and 3 - 2 survives.
    const Case cases[] = {
        {"nobody retains it", 0, 1, false},
        {"retained once", 1, 1, true},
        {"autoreleased twice, retained once", 1, 2, false},
        {"autoreleased twice, retained twice", 2, 2, true},
    };
    for (const Case& c : cases) {
        int destroyed = 0;
        Probe* probe = new Probe('p', &destroyed);
        for (int i = 0; i < c.retains; ++i) {
            probe->retain();
        }
        for (int i = 0; i < c.autoreleases; ++i) {
            probe->autorelease();
        }
        // The pool holds one entry per autorelease call, so autoreleasing twice leaves two
        // entries.
        EXPECT_EQ(pools()->getCurrentPool()->count(), static_cast<unsigned int>(c.autoreleases)) << c.name;
        EXPECT_EQ(destroyed, 0) << c.name;
        pools()->pop();
        EXPECT_EQ(destroyed, c.survives ? 0 : 1) << c.name;
        // The bottom pool remains after pop, emptied, and the next case reuses it.
        EXPECT_EQ(pools()->getCurrentPool()->count(), 0u) << c.name;
        if (c.survives) {
            // A survivor keeps only the creator's reference and has no pending autoreleases.
            EXPECT_EQ(probe->retainCount(), 1u) << c.name;
            EXPECT_EQ(probe->autoreleaseCount(), 0u) << c.name;
            probe->release();
        }
    }
}

TEST_F(PoolTest, PopDrainsButNeverDropsTheBottomPool) {
    CCAutoreleasePool* bottom = pools()->getCurrentPool();
    ASSERT_NE(bottom, nullptr);

    int destroyedBottom = 0;
    (new Probe('b', &destroyedBottom))->autorelease();
    // Popping the only pool drains it but keeps it as the current pool.
    pools()->pop();
    EXPECT_EQ(destroyedBottom, 1);
    EXPECT_EQ(pools()->getCurrentPool(), bottom);
    EXPECT_EQ(pools()->poolCount(), 1u);

    int destroyedLower = 0;
    int destroyedUpper = 0;
    (new Probe('l', &destroyedLower))->autorelease();
    pools()->push();
    EXPECT_NE(pools()->getCurrentPool(), bottom);
    (new Probe('u', &destroyedUpper))->autorelease();
    pools()->pop();
    EXPECT_EQ(destroyedUpper, 1);
    // Popping the upper pool releases only its own objects, so l still waits in the bottom pool.
    EXPECT_EQ(destroyedLower, 0);
    EXPECT_EQ(pools()->getCurrentPool(), bottom);
    EXPECT_EQ(pools()->poolCount(), 1u);
    pools()->pop();
    EXPECT_EQ(destroyedLower, 1);
}

TEST_F(PoolTest, ObjectDeletedWhileInAPoolLeavesIt) {
    int destroyed = 0;
    Probe* probe = new Probe('p', &destroyed);
    probe->retain();
    probe->autorelease();
    probe->autorelease();
    // autoreleaseCount tracks pending pool entries, two here.
    EXPECT_EQ(probe->autoreleaseCount(), 2u);
    ::testing::internal::CaptureStdout();
    // Deleting at count 2 prints the still-referenced log, which is captured and discarded.
    delete probe;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(destroyed, 1);
    // The destructor took both of its entries out of the pool.
    EXPECT_EQ(pools()->getCurrentPool()->count(), 0u);
    pools()->pop();  // must not touch the deleted object (the sanitizer build checks this)
}

namespace {
// Autoreleases a new probe from its destructor, as an object tearing down its children might.
class Spawner : public CCObject {
public:
    Spawner(int* spawnedDestroyed) : spawnedDestroyed(spawnedDestroyed) {}
    // Autoreleases into whatever pool is current while the Spawner is being released.
    ~Spawner() override { (new Probe('s', spawnedDestroyed))->autorelease(); }
    int* spawnedDestroyed;
};
}  // namespace

TEST_F(PoolTest, ObjectsAutoreleasedDuringADrainWaitForTheNextOne) {
    int spawnedDestroyed = 0;
    (new Spawner(&spawnedDestroyed))->autorelease();
    // Draining releases the Spawner, whose destructor adds a probe to this same pool.
    pools()->pop();
    EXPECT_EQ(spawnedDestroyed, 0);
    // The new probe outlives this drain and is the pool's only entry.
    EXPECT_EQ(pools()->getCurrentPool()->count(), 1u);
    pools()->pop();
    EXPECT_EQ(spawnedDestroyed, 1);
}

TEST_F(PoolTest, PurgeDrainsEverythingAndStartsAfresh) {
    int destroyed = 0;
    (new Probe('a', &destroyed))->autorelease();
    pools()->push();
    (new Probe('b', &destroyed))->autorelease();
    // Both the upper and the bottom pool are drained before the manager goes.
    CCPoolManager::purgePoolManager();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(CCPoolManager::existingPoolManager(), nullptr);

    // Autoreleasing without a pool pushes one.
    (new Probe('c', &destroyed))->autorelease();
    EXPECT_EQ(pools()->poolCount(), 1u);
    pools()->pop();
    EXPECT_EQ(destroyed, 3);
}

// ---- _ccArray and CCArray ----

namespace {

class ArrayFixture : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        for (char name = 'A'; name <= 'F'; ++name) {
            // Each probe starts at count 1, owned by the fixture, with no destruction counter.
            probes[name] = new Probe(name);
        }
        probes['X'] = new Probe('X');
    }
    void TearDown() override {
        // Draining first returns the references held by autoreleased arrays, leaving only the
        // fixture's own.
        pools()->pop();
        // Whatever the test did, every reference it took must have been given back.
        for (auto& [name, probe] : probes) {
            EXPECT_EQ(probe->retainCount(), 1u) << "probe " << name;
            probe->release();
        }
        PoolFixture::TearDown();
    }

public:
    // create autoreleases the array. Each occurrence of a name adds one retain, so repeats such as
    // ABA work.
    CCArray* arrayOf(const std::string& names) {
        CCArray* array = CCArray::create();
        for (char name : names) {
            array->addObject(probes.at(name));
        }
        return array;
    }
    // at throws on a name the fixture never made, rather than inserting null.
    Probe* p(char name) { return probes.at(name); }

protected:
    std::map<char, Probe*> probes;
};

}  // namespace

using ArrayTest = ArrayFixture;

TEST_F(ArrayTest, GrowsByDoublingAndShrinksOnRequest) {
    CCArray* array = CCArray::create();
    EXPECT_EQ(array->capacity(), 1u);
    // Capacity doubles whenever an append finds the array full.
    const unsigned int expectedCapacity[] = {1, 2, 4, 4, 8};
    for (unsigned int i = 0; i < 5; ++i) {
        array->addObject(p('A' + i));
        EXPECT_EQ(array->capacity(), expectedCapacity[i]) << "after " << i + 1 << " appends";
    }
    array->reduceMemoryFootprint();
    // Shrinking trims capacity to the count.
    EXPECT_EQ(array->capacity(), 5u);
    array->removeAllObjects();
    array->reduceMemoryFootprint();
    // An empty array shrinks to 1, not 0.
    EXPECT_EQ(array->capacity(), 1u);

    // A requested capacity of 0 is raised to 1.
    EXPECT_EQ(CCArray::createWithCapacity(0)->capacity(), 1u);
    EXPECT_EQ(CCArray::createWithCapacity(7)->capacity(), 7u);
}

TEST_F(ArrayTest, EditsKeepOrderAndReferences) {
    struct Case {
        const char* name;
        std::string initial;
        std::function<void(ArrayTest*, CCArray*)> edit;
        std::string expected;
    };
    // removeObject drops only the first match, so ABA becomes BA. Fast removal fills the hole with
    // the last item: removing A from ABC gives CB, and removing B from ABCD gives ADC.
    // removeObjectsInArray drops one match per listed item, so removing AD from ABCAD gives BCA.
    const Case cases[] = {
        {"remove object present twice", "ABA", [](ArrayTest* t, CCArray* a) { a->removeObject(t->p('A')); }, "BA"},
        {"remove absent object", "AB", [](ArrayTest* t, CCArray* a) { a->removeObject(t->p('C')); }, "AB"},
        {"remove at index", "ABC", [](ArrayTest*, CCArray* a) { a->removeObjectAtIndex(1); }, "AC"},
        {"remove last", "ABC", [](ArrayTest*, CCArray* a) { a->removeLastObject(); }, "AB"},
        {"remove last of empty", "", [](ArrayTest*, CCArray* a) { a->removeLastObject(); }, ""},
        {"fast remove at 0", "ABC", [](ArrayTest*, CCArray* a) { a->fastRemoveObjectAtIndex(0); }, "CB"},
        {"fast remove object", "ABCD", [](ArrayTest* t, CCArray* a) { a->fastRemoveObject(t->p('B')); }, "ADC"},
        {"fast remove last", "ABC", [](ArrayTest*, CCArray* a) { a->fastRemoveObjectAtIndex(2); }, "AB"},
        {"insert at front", "BC", [](ArrayTest* t, CCArray* a) { a->insertObject(t->p('A'), 0); }, "ABC"},
        {"insert at count", "AB", [](ArrayTest* t, CCArray* a) { a->insertObject(t->p('C'), 2); }, "ABC"},
        {"insert in the middle", "AC", [](ArrayTest* t, CCArray* a) { a->insertObject(t->p('B'), 1); }, "ABC"},
        {"replace ignores the flag", "ABC",
         [](ArrayTest* t, CCArray* a) { a->replaceObjectAtIndex(1, t->p('X'), false); }, "AXC"},
        {"replace with itself", "ABC", [](ArrayTest* t, CCArray* a) { a->replaceObjectAtIndex(1, t->p('B')); }, "ABC"},
        {"reverse odd", "ABCDE", [](ArrayTest*, CCArray* a) { a->reverseObjects(); }, "EDCBA"},
        {"reverse even", "ABCD", [](ArrayTest*, CCArray* a) { a->reverseObjects(); }, "DCBA"},
        {"reverse one", "A", [](ArrayTest*, CCArray* a) { a->reverseObjects(); }, "A"},
        {"exchange objects", "ABC", [](ArrayTest* t, CCArray* a) { a->exchangeObject(t->p('A'), t->p('C')); }, "CBA"},
        {"exchange with absent", "ABC", [](ArrayTest* t, CCArray* a) { a->exchangeObject(t->p('A'), t->p('X')); },
         "ABC"},
        {"exchange at index", "ABC", [](ArrayTest*, CCArray* a) { a->exchangeObjectAtIndex(0, 1); }, "BAC"},
        {"remove objects in array", "ABCAD",
         [](ArrayTest* t, CCArray* a) { a->removeObjectsInArray(t->arrayOf("AD")); }, "BCA"},
        {"append all", "AB", [](ArrayTest* t, CCArray* a) { a->addObjectsFromArray(t->arrayOf("CDE")); }, "ABCDE"},
        {"append itself", "AB", [](ArrayTest*, CCArray* a) { a->addObjectsFromArray(a); }, "ABAB"},
        {"remove itself", "AB", [](ArrayTest*, CCArray* a) { a->removeObjectsInArray(a); }, ""},
        {"add null", "A", [](ArrayTest*, CCArray* a) { a->addObject(nullptr); }, "A"},
        {"init again", "ABC", [](ArrayTest*, CCArray* a) { a->init(); }, ""},
        {"init with array", "A", [](ArrayTest* t, CCArray* a) { a->initWithArray(t->arrayOf("BC")); }, "BC"},
        {"init with itself", "AB", [](ArrayTest*, CCArray* a) { a->initWithArray(a); }, "AB"},
    };
    for (const Case& c : cases) {
        CCArray* array = arrayOf(c.initial);
        // The extra retain keeps the array alive through the pop, which drops its autorelease
        // entry.
        array->retain();
        ::testing::internal::CaptureStdout();
        // Edits may print. The output is captured so it stays out of the run, and it is not
        // checked.
        c.edit(this, array);
        ::testing::internal::GetCapturedStdout();
        pools()->pop();  // drops helper arrays made by the edit
        EXPECT_EQ(namesOf(array), c.expected) << c.name;
        // Each probe is held by the fixture and once per slot of the array.
        for (auto& [name, probe] : probes) {
            unsigned int slots = 0;
            for (char n : namesOf(array)) {
                slots += n == name ? 1 : 0;
            }
            // One fixture reference plus one per slot exposes any leaked or missing retain.
            EXPECT_EQ(probe->retainCount(), 1u + slots) << c.name << ", probe " << name;
        }
        // This releases the last reference, freeing the array and the references it held.
        array->release();
    }
}

TEST_F(ArrayTest, QueriesOnEmptyAndAbsent) {
    CCArray* empty = CCArray::create();
    // An empty array gives null rather than reading a slot.
    EXPECT_EQ(empty->lastObject(), nullptr);
    EXPECT_EQ(empty->randomObject(), nullptr);
    EXPECT_EQ(empty->count(), 0u);

    CCArray* array = arrayOf("ABC");
    // An absent object reports CC_INVALID_INDEX.
    EXPECT_EQ(array->indexOfObject(p('X')), CC_INVALID_INDEX);
    EXPECT_EQ(array->indexOfObject(p('B')), 1u);
    EXPECT_TRUE(array->containsObject(p('C')));
    EXPECT_FALSE(array->containsObject(p('X')));
    EXPECT_EQ(array->lastObject(), p('C'));
}

TEST_F(ArrayTest, FactoriesWithObjectLists) {
    // The list ends at the first null.
    CCArray* listed = CCArray::create(p('A'), p('B'), p('C'), nullptr);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(namesOf(listed), "ABC");
    // A null first item gives no array at all.
    EXPECT_EQ(CCArray::create(static_cast<CCObject*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(namesOf(CCArray::createWithObject(p('D'))), "D");

    CCArray* array = arrayOf("AB");
    // The failed init still empties the array.
    EXPECT_FALSE(array->initWithObjects(static_cast<CCObject*>(nullptr), nullptr));
    EXPECT_EQ(array->count(), 0u);
    EXPECT_TRUE(array->initWithObjects(p('E'), p('F'), nullptr));
    EXPECT_EQ(namesOf(array), "EF");
}

TEST_F(ArrayTest, CreateWithArrayCopiesEveryItem) {
    CCArray* source = CCArray::create();
    const char* texts[] = {"one", "two", "three"};
    for (const char* text : texts) {
        // create autoreleases, so each string is held by both the pool and the source array.
        source->addObject(CCString::create(text));
    }
    // Items are copied, not shared, and the capacity matches the count.
    CCArray* copied = CCArray::createWithArray(source);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->count(), 3u);
    EXPECT_EQ(copied->capacity(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        CCString* original = static_cast<CCString*>(source->objectAtIndex(i));
        CCString* copy = static_cast<CCString*>(copied->objectAtIndex(i));
        EXPECT_NE(copy, original);
        EXPECT_STREQ(copy->getCString(), texts[i]);
        EXPECT_EQ(copy->retainCount(), 1u);  // the copy array alone owns it
        EXPECT_EQ(original->retainCount(), 2u);  // source array and pool, untouched
    }
    // This is true even though every pair is two distinct objects, so items are compared by their
    // own equality, not by pointer.
    EXPECT_TRUE(source->isEqualToArray(copied));

    // An item without copy support is left out rather than stored as null.
    CCObject* plain = new CCObject();
    source->addObject(plain);
    // Only the source array now holds plain.
    plain->release();
    ::testing::internal::CaptureStdout();
    // plain cannot be copied, so the function logs and skips it.
    CCArray* partial = CCArray::createWithArray(source);
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(partial->count(), 3u);
}

TEST_F(ArrayTest, IsEqualToArrayComparesOverThisArraysCount) {
    struct Case {
        std::string mine, theirs;
        bool equal;
    };
    const Case cases[] = {
        {"ABC", "ABC", true},
        {"AB", "ABC", true},  // a longer second array with matching first items counts as equal
        {"ABC", "AB", false},  // a shorter one never does (and is never read past its end)
        {"ABC", "ABX", false},
        {"", "A", true},
    };
    // Only the first count items of the receiver are compared, so an empty receiver equals
    // anything.
    for (const Case& c : cases) {
        EXPECT_EQ(arrayOf(c.mine)->isEqualToArray(arrayOf(c.theirs)), c.equal) << c.mine << " vs " << c.theirs;
    }
}

TEST_F(ArrayTest, RandomObjectStaysInRangeAndVaries) {
    // A fixed seed makes the draws repeatable.
    ccRandomSeed(12345);
    const std::string names[] = {"A", "AB", "ABCDE"};
    for (const std::string& set : names) {
        CCArray* array = arrayOf(set);
        std::set<char> seen;
        for (int draw = 0; draw < 2000; ++draw) {
            CCObject* picked = array->randomObject();
            ASSERT_NE(picked, nullptr);
            ASSERT_TRUE(array->containsObject(picked)) << set;
            seen.insert(static_cast<Probe*>(picked)->name);
        }
        // Every item turns up, so the whole index range is reachable.
        EXPECT_EQ(seen.size(), set.size()) << set;
    }
}

TEST_F(ArrayTest, WalkMacrosVisitInOrderAndAllowBreak) {
    CCArray* array = arrayOf("ABCD");
    std::string forward;
    std::string backward;
    std::string partial;
    CCObject* item = nullptr;
    CCARRAY_FOREACH(array, item) { forward += static_cast<Probe*>(item)->name; }
    CCARRAY_FOREACH_REVERSE(array, item) { backward += static_cast<Probe*>(item)->name; }
    CCARRAY_FOREACH(array, item) {
        // break leaves the walk right after B.
        partial += static_cast<Probe*>(item)->name;
        if (item == p('B')) {
            break;
        }
    }
    EXPECT_EQ(forward, "ABCD");
    EXPECT_EQ(backward, "DCBA");
    EXPECT_EQ(partial, "AB");

    // A null array walks nothing.
    int visited = 0;
    CCArray* none = nullptr;
    CCARRAY_FOREACH(none, item) { ++visited; }
    EXPECT_EQ(visited, 0);

    // Removing the items behind a reverse walk is safe.
    CCARRAY_FOREACH_REVERSE(array, item) { array->removeObject(item); }
    EXPECT_EQ(array->count(), 0u);
}

TEST(CArrayTest, RawArrayKeepsOneReferencePerSlot) {
    int destroyed = 0;
    Probe* a = new Probe('A', &destroyed);
    Probe* b = new Probe('B', &destroyed);
    ccArray* arr = ccArrayAlloc(0);
    EXPECT_EQ(arr->capacity, 1u);
    ccArrayPushBack(arr, a);
    ccArrayPushBack(arr, b);
    // The array now holds a, a, b: two slots plus the creator's reference make 3.
    ccArrayInsertAt(arr, a, 1);
    EXPECT_EQ(a->retainCount(), 3u);
    ccArrayRemoveAt(arr, 0, false);  // handed back without a release
    EXPECT_EQ(a->retainCount(), 3u);
    // The handed-back reference now belongs to the caller, who releases it, leaving 2.
    a->release();
    // Room is needed for 2 + 5 = 7 items, so capacity 4 doubles to 8.
    ccArrayReserveExtra(arr, 5);
    EXPECT_EQ(arr->capacity, 8u);
    a->release();
    b->release();
    EXPECT_EQ(destroyed, 0);
    // Each remaining slot is released, taking a and b to zero, and the caller's pointer is set to
    // null.
    ccArrayDestroy(arr);
    EXPECT_EQ(arr, nullptr);
    EXPECT_EQ(destroyed, 2);
    ccArrayDestroy(arr);  // null is fine
}

TEST(ValueArrayTest, KeepsOneFreeSlotAndRetainsNothing) {
    int values[4] = {0, 1, 2, 3};
    ccValueArray* arr = ccValueArrayAlloc(1);
    ccValueArrayPushBack(arr, &values[0]);
    EXPECT_EQ(arr->count, 1u);
    // After one push the capacity is 2, one more than the count.
    EXPECT_EQ(arr->capacity, 2u);
    ccValueArrayPushBack(arr, &values[2]);
    // After the second push the count is 2 and a spare slot is still kept, so the capacity reaches
    // 4.
    EXPECT_EQ(arr->capacity, 4u);
    ccValueArrayInsertAt(arr, &values[1], 1);
    // Index 3 equals the count, so this insert appends.
    ccValueArrayInsertAt(arr, &values[3], 3);
    ASSERT_EQ(arr->count, 4u);
    EXPECT_GT(arr->capacity, arr->count);
    for (unsigned int i = 0; i < 4; ++i) {
        // Items are the pointers given, in order, and nothing is retained.
        EXPECT_EQ(arr->items[i], &values[i]);
    }
    EXPECT_TRUE(ccValueArrayContains(arr, &values[2]));
    ccValueArrayRemove(arr, &values[2]);
    EXPECT_FALSE(ccValueArrayContains(arr, &values[2]));
    ccValueArrayRemove(arr, &values[2]);  // absent: nothing
    // Later items shift down, leaving values 1 and 3.
    ccValueArrayRemoveAt(arr, 0);
    ASSERT_EQ(arr->count, 2u);
    EXPECT_EQ(arr->items[0], &values[1]);
    EXPECT_EQ(arr->items[1], &values[3]);
    ccValueArrayClear(arr);
    EXPECT_EQ(arr->count, 0u);
    ccValueArrayFree(arr);
    // Freeing null is allowed.
    ccValueArrayFree(nullptr);
}
