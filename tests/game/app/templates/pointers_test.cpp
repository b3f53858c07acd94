/*
 * Tests for the three pointer holders. SAFE_POINTER only points at an object. AUTO_POINTER deletes
 * the object it owns. ENGINE_AUTO_POINTER gives back one engine reference without taking one on
 * set. The tests use tracked objects that log their ids when destroyed, and check retain counts,
 * to pin down when each holder disposes of an object, what replace, reset, release and moves do,
 * and that the debug check rejects setting an occupied AUTO_POINTER.
 */
#include "game/app/templates/pointers.h"

#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/app/templates/tracked_objects.h"

using templates_test::TRACKED;
using templates_test::TRACKED_DERIVED;
using templates_test::TRACKED_ENGINE_OBJECT;

// Owning holders cannot be copied (a copy would dispose of the object twice); moving keeps one owner.
static_assert(!std::is_copy_constructible_v<AUTO_POINTER<TRACKED>>);
static_assert(!std::is_copy_assignable_v<AUTO_POINTER<TRACKED>>);
static_assert(!std::is_copy_constructible_v<ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT>>);
static_assert(!std::is_copy_assignable_v<ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT>>);
static_assert(std::is_nothrow_move_constructible_v<AUTO_POINTER<TRACKED>>);
static_assert(std::is_nothrow_move_constructible_v<ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT>>);
// SAFE_POINTER owns nothing, so copying it is allowed.
static_assert(std::is_copy_constructible_v<SAFE_POINTER<TRACKED>>);

// File-scope holders are set up before any code runs.
constinit SAFE_POINTER<TRACKED> g_safe_holder;
// constinit compiles only if the default constructors can run as constant expressions.
constinit AUTO_POINTER<TRACKED> g_auto_holder;
constinit ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> g_engine_holder;

namespace {

// Returns the holder by value, so the test also covers copying or moving a SAFE_POINTER.
SAFE_POINTER<TRACKED> hand_out(TRACKED* object) { return SAFE_POINTER<TRACKED>(object); }

}  // namespace

TEST(SafePointer, NeverTouchesItsObject) {
    EXPECT_EQ(g_safe_holder.get(), nullptr);
    EXPECT_EQ(g_auto_holder.get(), nullptr);
    EXPECT_EQ(g_engine_holder.get(), nullptr);

    std::vector<int> destroyed;
    TRACKED object(1, &destroyed);
    {
        SAFE_POINTER<TRACKED> copy = hand_out(&object);
        EXPECT_EQ(copy.get(), &object);
        SAFE_POINTER<TRACKED> holder;
        holder.set(&object);
        // replace(nullptr) only clears the holder; the empty destroyed log below shows that no
        // destructor ran on the stack object.
        holder.replace(nullptr);
        EXPECT_EQ(holder.get(), nullptr);
        holder.set(&object);
    }
    EXPECT_TRUE(destroyed.empty());
}

TEST(AutoPointer, DeletesTheMostDerivedObjectOnce) {
    std::vector<int> destroyed, derived_destroyed;
    {
        AUTO_POINTER<TRACKED> holder;
        // The object is deleted through a TRACKED pointer, and both destructor logs get id 1
        // exactly once.
        holder.set(new TRACKED_DERIVED(1, &destroyed, &derived_destroyed));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(derived_destroyed, (std::vector<int>{1}));
}

TEST(AutoPointer, ReplaceAndResetDisposeOfTheOldObject) {
    std::vector<int> destroyed;
    AUTO_POINTER<TRACKED> holder(new TRACKED(1, &destroyed));
    holder.replace(new TRACKED(2, &destroyed));
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(holder.get()->id, 2);

    // Through the non-owning base the owning reset still runs.
    SAFE_POINTER<TRACKED>& as_base = holder;
    // replace called through the SAFE_POINTER reference still deletes the old object 2, as the
    // owning holder does.
    as_base.replace(new TRACKED(3, &destroyed));
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));

    holder.reset();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(holder.get(), nullptr);
    // A second reset on an empty holder disposes of nothing.
    holder.reset();
    EXPECT_EQ(destroyed.size(), 3u);
}

TEST(AutoPointer, MovingKeepsOneOwner) {
    std::vector<int> destroyed;
    {
        AUTO_POINTER<TRACKED> first(new TRACKED(1, &destroyed));
        AUTO_POINTER<TRACKED> second(std::move(first));
        EXPECT_EQ(first.get(), nullptr);
        AUTO_POINTER<TRACKED> third(new TRACKED(3, &destroyed));
        // Move-assigning deletes third's own object 3 at once. At scope end only object 1 is
        // destroyed, because first and second are already empty.
        third = std::move(second);
        EXPECT_EQ(destroyed, (std::vector<int>{3}));
        EXPECT_EQ(third.get()->id, 1);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1}));
}

TEST(AutoPointerDeathTest, SetOnAnOccupiedHolderIsCaughtInDebugBuilds) {
    std::vector<int> destroyed;
    AUTO_POINTER<TRACKED> holder(new TRACKED(1, &destroyed));
    auto* second = new TRACKED(2, &destroyed);
    // In debug builds the set runs in a death-test child process and must abort with a message
    // containing "non-empty".
    EXPECT_DEBUG_DEATH(holder.set(second), "non-empty");
#ifdef NDEBUG
    // Release builds keep the plain store: the first object is the caller's to clean up.
    EXPECT_EQ(holder.get(), second);
#else
    // The failing set ran only in the child, so this process never stored second and must delete
    // it here.
    delete second;
#endif
}

TEST(EngineAutoPointer, NewObjectIsDeletedWithTheHolder) {
    std::vector<int> destroyed;
    {
        ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> holder;
        holder.set(new TRACKED_ENGINE_OBJECT(1, &destroyed));
        // set takes no reference of its own, so a freshly made object stays at count 1 and the
        // holder's single release destroys it.
        EXPECT_EQ(holder.get()->retainCount(), 1u);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(EngineAutoPointer, GivesBackOnlyItsOwnReference) {
    std::vector<int> destroyed;
    auto* shared = new TRACKED_ENGINE_OBJECT(1, &destroyed);
    {
        ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> holder;
        holder.set(shared);
        holder.get()->retain();  // as after set with an object from a create factory
        EXPECT_EQ(shared->retainCount(), 2u);
    }
    // The holder gave back only one reference, so the object survives at count 1 until the last
    // release.
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(shared->retainCount(), 1u);
    shared->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(EngineAutoPointer, ReplaceReleasesOldWithoutRetainingNew) {
    std::vector<int> destroyed;
    ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> holder(new TRACKED_ENGINE_OBJECT(1, &destroyed));
    auto* second = new TRACKED_ENGINE_OBJECT(2, &destroyed);
    // replace releases object 1 and does not retain second, which stays at count 1 until reset
    // releases it.
    holder.replace(second);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(second->retainCount(), 1u);
    holder.reset();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(EngineAutoPointer, ReleaseGivesUpThePointerUntouched) {
    std::vector<int> destroyed;
    auto* object = new TRACKED_ENGINE_OBJECT(1, &destroyed);
    {
        ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> holder;
        holder.set(object);
        // release returns the pointer and empties the holder without changing the count, so the
        // holder's end disposes of nothing.
        EXPECT_EQ(holder.release(), object);
        EXPECT_EQ(holder.get(), nullptr);
        EXPECT_EQ(object->retainCount(), 1u);
    }
    EXPECT_TRUE(destroyed.empty());
    object->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(EngineAutoPointer, MovingKeepsOneReference) {
    std::vector<int> destroyed;
    {
        ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> first(new TRACKED_ENGINE_OBJECT(1, &destroyed));
        ENGINE_AUTO_POINTER<TRACKED_ENGINE_OBJECT> second;
        // Move-assigning leaves first empty and keeps the count at 1, so there is exactly one
        // release at scope end.
        second = std::move(first);
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(second.get()->retainCount(), 1u);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}
