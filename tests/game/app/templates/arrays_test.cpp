/*
 * Tests for the game's array containers and its key-ordered map. They cover lookup, the capacity
 * growth rule, insertion of an element that lives in the same array, index checks that log to
 * stdout instead of changing the array, and deep copying. They also cover the two owning pointer
 * arrays, where one deletes its objects and the other gives back one engine reference each. The
 * tracked test objects log their ids as they are destroyed, so each test can compare order and
 * count directly.
 */
#include "game/app/templates/arrays.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "game/app/templates/game_string.h"
#include "game/app/templates/map.h"
#include "game/app/templates/pointers.h"
#include "tests/game/app/templates/tracked_objects.h"

using templates_test::TRACKED;
using templates_test::TRACKED_DERIVED;
using templates_test::TRACKED_ENGINE_OBJECT;

// Owning pointer arrays must not be copyable, since two copies would dispose of the same objects;
// an array of STRING values may be copied.
static_assert(!std::is_copy_constructible_v<DYNAMIC_PTR_ARRAY<TRACKED>>);
static_assert(!std::is_copy_assignable_v<DYNAMIC_PTR_ARRAY<TRACKED>>);
static_assert(!std::is_copy_constructible_v<DYNAMIC_ENGINE_PTR_ARRAY<TRACKED_ENGINE_OBJECT>>);
static_assert(!std::is_copy_assignable_v<DYNAMIC_ENGINE_PTR_ARRAY<TRACKED_ENGINE_OBJECT>>);
static_assert(std::is_copy_constructible_v<DYNAMIC_ARRAY<STRING>>);

namespace {

// Copies the elements through range-for so they can be compared with a std::vector literal.
std::vector<int> contents(const DYNAMIC_ARRAY<int>& array) {
    std::vector<int> out;
    for (int value : array) out.push_back(value);
    return out;
}

// Bad indices are reported by printing to stdout, so tests capture stdout around the action and
// search the text.
std::string captured_log(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// ---- DYNAMIC_ARRAY -------------------------------------------------------------------------

TEST(DynamicArrayFind, AnswersFirstMatchOrIntMax) {
    // An empty array already answers INT_MAX, the same value exposed as not_found_index.
    DYNAMIC_ARRAY<int> array;
    EXPECT_EQ(array.find(1), INT_MAX);
    EXPECT_EQ(array.not_found_index, INT_MAX);

    for (int v : {4, 7, 9, 7}) array.push_back(v);
    // 7 sits at both 1 and 3; find stops at the first one.
    EXPECT_EQ(array.find(7), 1);
    EXPECT_EQ(array.find(4), 0);
    EXPECT_EQ(array.find(5), INT_MAX);

    // Arrays of pointers match by identity, not by the pointed-to value.
    int a = 1, b = 1;
    DYNAMIC_ARRAY<int*> pointers;
    pointers.push_back(&a);
    EXPECT_EQ(pointers.find(&a), 0);
    EXPECT_EQ(pointers.find(&b), INT_MAX);
}

TEST(DynamicArrayGrowth, GrowsByHalfOrToTheNeed) {
    DYNAMIC_ARRAY<int> array;
    EXPECT_EQ(array.capacity(), 0);
    std::vector<int> capacities;
    // Worked trace: once half the capacity is at least one, growth is capacity + capacity/2 (4→6,
    // 6→9, 9→13, 13→19, 19→28). Below that, the capacity grows only to what is needed (0→1, 1→2,
    // 2→3, 3→4). Twenty pushes end at a capacity of 28.
    for (int i = 0; i < 20; ++i) {
        array.push_back(i);
        // Records a capacity only when it changes, so the vector lists each growth step once.
        if (capacities.empty() || capacities.back() != array.capacity()) capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 4, 6, 9, 13, 19, 28}));

    // Inserting at the front of a full array grows the same way and keeps the order.
    DYNAMIC_ARRAY<int> full;
    for (int v : {1, 2, 3, 4}) full.push_back(v);
    ASSERT_EQ(full.capacity(), 4);
    // A full array of 4 grows to 4 + 2 = 6 on push_front, as push_back would.
    full.push_front(0);
    EXPECT_EQ(full.capacity(), 6);
    EXPECT_EQ(contents(full), (std::vector<int>{0, 1, 2, 3, 4}));

    DYNAMIC_ARRAY<int> single;
    single.push_front(5);
    EXPECT_EQ(contents(single), (std::vector<int>{5}));
}

// The appended or inserted value may be an element of the same array whose storage moves.
TEST(DynamicArrayAliasing, OwnElementSurvivesReallocation) {
    DYNAMIC_ARRAY<STRING> array;
    for (const char* t : {"a fairly long first text that lives on the heap", "second", "third", "fourth"})
        array.push_back(STRING(t));
    // Four pushes give a capacity of exactly 4, so the next push_back must reallocate while its
    // argument still points into the old storage.
    ASSERT_EQ(array.size(), array.capacity());

    array.push_back(*array.at(0));
    ASSERT_EQ(array.size(), 5);
    EXPECT_EQ(*array.at(4), "a fairly long first text that lives on the heap");

    // Full again after one more, then insert an element before itself.
    array.push_back(STRING("sixth"));
    ASSERT_EQ(array.size(), array.capacity());
    // Copies element 5 into index 0; the original shifts to 6, so both ends must read "sixth".
    array.insert(*array.at(5), 0);
    EXPECT_EQ(*array.at(0), "sixth");
    EXPECT_EQ(*array.at(6), "sixth");

    // And without reallocation, where later elements shift under the value.
    ASSERT_LT(array.size(), array.capacity());
    // Capacity is now 9 with 7 elements, so there is no reallocation, but inserting element 1 at
    // index 1 shifts that very element to index 2 during the insert.
    array.insert(*array.at(1), 1);
    EXPECT_EQ(*array.at(1), "a fairly long first text that lives on the heap");
    EXPECT_EQ(*array.at(2), "a fairly long first text that lives on the heap");
}

TEST(DynamicArrayAccess, EmptyArrayHasNullDataAndEndButKeepsStorage) {
    DYNAMIC_ARRAY<int> array;
    // A never-filled array has no storage, so data() and end() are both null.
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.end(), nullptr);

    for (int v : {1, 2, 3}) array.push_back(v);
    EXPECT_EQ(array.end() - array.data(), 3);
    const int capacity = array.capacity();
    // After clear the storage and capacity stay, but data() and end() read null again, as for a
    // new array.
    array.clear();
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.end(), nullptr);
    EXPECT_EQ(array.capacity(), capacity);
    int walked = 0;
    // The range-for over the cleared array must visit nothing, so walked stays 0.
    for (int v : array) walked += v + 1;
    EXPECT_EQ(walked, 0);
}

TEST(DynamicArrayEdit, InsertAndEraseKeepOrderAndRefuseBadIndices) {
    DYNAMIC_ARRAY<int> array;
    for (int v : {1, 2, 4}) array.push_back(v);
    // The arguments are value first and index second; an index equal to size() appends.
    array.insert(3, 2);
    array.insert(5, array.size());
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3, 4, 5}));
    // Erasing index 0 gives {2,3,4,5}, and then erasing index 2 drops the 4.
    array.erase(0);
    array.erase(2);
    EXPECT_EQ(contents(array), (std::vector<int>{2, 3, 5}));

    std::string log = captured_log([&] {
        // With size 3, insert accepts 0..3 and erase accepts 0..2, so all four calls are out of
        // range and leave the array as it was.
        array.insert(9, -1);
        array.insert(9, 4);
        array.erase(3);
        array.erase(-1);
    });
    EXPECT_EQ(contents(array), (std::vector<int>{2, 3, 5}));
    EXPECT_NE(log.find("insert at 4 outside 0..3"), std::string::npos) << log;
    EXPECT_NE(log.find("erase at 3 outside 0..2"), std::string::npos) << log;
}

TEST(DynamicArrayCopy, CopiesAreDeepAndSelfAssignmentIsHarmless) {
    const float table[] = {0.5f, 1.5f, 2.5f};
    // Builds the array from a pointer and a count; a null pointer with count 0 gives an empty
    // array.
    DYNAMIC_ARRAY<float> from_table(table, 3);
    ASSERT_EQ(from_table.size(), 3);
    EXPECT_EQ(*from_table.at(2), 2.5f);
    DYNAMIC_ARRAY<float> none(nullptr, 0);
    EXPECT_EQ(none.size(), 0);

    DYNAMIC_ARRAY<STRING> original;
    original.push_back(STRING("one"));
    original.push_back(STRING("two"));
    DYNAMIC_ARRAY<STRING> copy(original);
    // at() returns a pointer to the element; changing the copy's text must leave the original
    // alone, so the copy is deep.
    copy.at(0)->append("!");
    EXPECT_EQ(*original.at(0), "one");
    EXPECT_EQ(*copy.at(0), "one!");

    // Self-assignment goes through a reference, so it must not clear the source before copying
    // from it.
    DYNAMIC_ARRAY<STRING>& self = original;
    original = self;
    ASSERT_EQ(original.size(), 2);
    EXPECT_EQ(*original.at(1), "two");

    // Assignment from any array clears first and keeps the storage it has.
    DYNAMIC_ARRAY<STRING> target;
    for (int i = 0; i < 10; ++i) target.push_back(STRING(i));
    const int capacity = target.capacity();
    const PACKED_ARRAY<STRING>& source = copy;
    // The source is seen through its PACKED_ARRAY base; the 10-element target drops to 2 elements
    // but keeps its larger capacity.
    target = source;
    ASSERT_EQ(target.size(), 2);
    EXPECT_EQ(*target.at(0), "one!");
    EXPECT_EQ(target.capacity(), capacity);

    DYNAMIC_ARRAY<int> from_data;
    DYNAMIC_ARRAY<int> ints;
    for (int v : {7, 8}) ints.push_back(v);
    from_data = DYNAMIC_ARRAY<int>(ints.data(), ints.size());
    EXPECT_EQ(contents(from_data), (std::vector<int>{7, 8}));
}

// Arrays of arrays are copied element by element when storage moves and when erasing shifts.
TEST(DynamicArrayCopy, ArraysOfArraysKeepTheirElements) {
    // Row r holds r+1 values r*10+c; erasing row 1 shifts rows 2..4 down one place.
    DYNAMIC_ARRAY<DYNAMIC_ARRAY<int>> rows;
    for (int r = 0; r < 5; ++r) {
        DYNAMIC_ARRAY<int> row;
        for (int c = 0; c <= r; ++c) row.push_back(r * 10 + c);
        rows.push_back(row);
    }
    rows.erase(1);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(contents(*rows.at(0)), (std::vector<int>{0}));
    EXPECT_EQ(contents(*rows.at(1)), (std::vector<int>{20, 21, 22}));
    EXPECT_EQ(contents(*rows.at(3)), (std::vector<int>{40, 41, 42, 43, 44}));
}

// ---- owning arrays -------------------------------------------------------------------------

TEST(DynamicPtrArray, DestroysLastToFirstThroughVirtualDestructorsAndSkipsNulls) {
    std::vector<int> destroyed, derived_destroyed;
    {
        // The owning array's storage is its pointers member; the array deletes every non-null
        // entry when it goes out of scope.
        DYNAMIC_PTR_ARRAY<TRACKED> array;
        array.pointers.push_back(new TRACKED(1, &destroyed));
        array.pointers.push_back(nullptr);
        array.pointers.push_back(new TRACKED_DERIVED(2, &destroyed, &derived_destroyed));
        array.pointers.push_back(new TRACKED(3, &destroyed));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(derived_destroyed, (std::vector<int>{2}));
}

TEST(DynamicPtrArray, DeleteAllEmptiesTheArrayForReuse) {
    std::vector<int> destroyed;
    DYNAMIC_PTR_ARRAY<TRACKED> array;
    for (int id : {1, 2}) array.pointers.push_back(new TRACKED(id, &destroyed));
    // delete_all deletes last to first and leaves the array empty, so it can be filled again.
    array.delete_all();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(array.pointers.size(), 0);

    array.pointers.push_back(new TRACKED(3, &destroyed));
    array.delete_all();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 3}));
}

TEST(DynamicPtrArray, RemoveDestroysTheObjectWhetherOrNotItIsHeld) {
    std::vector<int> destroyed;
    DYNAMIC_PTR_ARRAY<TRACKED> array;
    auto* first = new TRACKED(1, &destroyed);
    auto* second = new TRACKED(2, &destroyed);
    array.pointers.push_back(first);
    array.pointers.push_back(second);

    // remove finds the pointer, erases it from the array and deletes the object.
    array.remove(first);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    ASSERT_EQ(array.pointers.size(), 1);
    EXPECT_EQ(*array.pointers.at(0), second);

    // This pointer was never held, yet remove still deletes it; a null pointer changes nothing.
    array.remove(new TRACKED(9, &destroyed));
    EXPECT_EQ(destroyed, (std::vector<int>{1, 9}));
    EXPECT_EQ(array.pointers.size(), 1);

    array.remove(nullptr);
    EXPECT_EQ(array.pointers.size(), 1);
}

TEST(DynamicEnginePtrArray, GivesBackOneReferenceEachLastToFirst) {
    std::vector<int> destroyed;
    auto* kept = new TRACKED_ENGINE_OBJECT(2, &destroyed);
    // kept now holds 2 references; the array gives back one, so only 3 and 1 are destroyed and
    // kept drops to 1.
    kept->retain();  // someone else holds it too
    {
        DYNAMIC_ENGINE_PTR_ARRAY<TRACKED_ENGINE_OBJECT> array;
        array.pointers.push_back(new TRACKED_ENGINE_OBJECT(1, &destroyed));
        array.pointers.push_back(kept);
        array.pointers.push_back(nullptr);
        array.pointers.push_back(new TRACKED_ENGINE_OBJECT(3, &destroyed));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1}));
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1, 2}));
}

// For an array of holders, release only empties each holder: the objects stay as they were.
TEST(DynamicEnginePtrArray, ArrayOfHoldersOnlyEmptiesThem) {
    std::vector<int> destroyed;
    auto* object = new TRACKED_ENGINE_OBJECT(1, &destroyed);
    object->retain();
    ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> holder;
    holder.set(object);
    {
        // The holders are not destroyed: each is only emptied. The object keeps the 2 references
        // from new and retain, so it takes two releases to destroy it.
        DYNAMIC_ENGINE_PTR_ARRAY<ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT>> array;
        array.pointers.push_back(&holder);
    }
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(object->retainCount(), 2u);
    EXPECT_TRUE(destroyed.empty());
    object->release();
    object->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

// ---- MAP -----------------------------------------------------------------------------------

TEST(Map, LooksUpInsertsAndWalksInKeyOrder) {
    MAP<STRING, int> map;
    EXPECT_FALSE(map.contains(STRING("b")));
    // operator[] inserts a missing key, which is why looking up "c" below adds it with value 0.
    map[STRING("b")] = 2;
    map[STRING("a")] = 1;
    EXPECT_EQ(map[STRING("c")], 0);  // absent keys get a default value
    EXPECT_TRUE(map.contains(STRING("c")));
    ASSERT_NE(map.find_value(STRING("b")), nullptr);
    EXPECT_EQ(*map.find_value(STRING("b")), 2);

    std::string keys;
    // entries walks in key order, so keys inserted as b, a, c read back "abc".
    for (const auto& entry : map.entries) keys += entry.first;
    EXPECT_EQ(keys, "abc");

    const int* missing = nullptr;
    // find_value does not insert; a missing key gives null and logs a "not present" message.
    std::string log = captured_log([&] { missing = map.find_value(STRING("zz")); });
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(log.find("not present"), std::string::npos);
}

TEST(Map, OwningArrayValuesDisposeOfEveryElement) {
    std::vector<int> deleted, released;
    {
        // Each map value is an owning array, and it disposes of its elements when the map is
        // destroyed.
        MAP<int, DYNAMIC_PTR_ARRAY<TRACKED>> plain;
        plain[2].pointers.push_back(new TRACKED(21, &deleted));
        plain[1].pointers.push_back(new TRACKED(11, &deleted));
        plain[1].pointers.push_back(new TRACKED(12, &deleted));

        MAP<int, DYNAMIC_ENGINE_PTR_ARRAY<TRACKED_ENGINE_OBJECT>> engine;
        engine[5].pointers.push_back(new TRACKED_ENGINE_OBJECT(51, &released));
        engine[5].pointers.push_back(new TRACKED_ENGINE_OBJECT(52, &released));
    }
    // The order between different keys is not checked, so the deleted ids are sorted; within one
    // engine array the release order is last to first (52, 51).
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<int>{11, 12, 21}));
    EXPECT_EQ(released, (std::vector<int>{52, 51}));
}
