/*
 * Tests for CCComponent defaults and for CCComponentContainer, which keeps components by unique
 * name for an owner node. The container calls onEnter on add, onExit on removal and update on
 * visit, all in insertion order. Recorder appends "+name", "-name" or "uname" to a shared journal
 * for each callback, so one string records the full call order. Recorder can also remove another
 * component by name from inside update or onExit, which tests removal during iteration. No fixture
 * is used; only DefaultsAndCreate pops the shared pool.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCComponent.h"
#include "engine/base/CCComponentContainer.h"
#include "engine/base/CCDictionary.h"

using namespace q2d;

namespace {

// Writes what happens to it into a shared journal.
class Recorder : public CCComponent {
public:
    // destroyed is optional. When given, the destructor increments it so tests can count frees.
    Recorder(const char* name, std::string* journal, int* destroyed = nullptr)
        : journal(journal), destroyed(destroyed) {
        setName(name);
    }
    ~Recorder() override {
        if (destroyed != nullptr) ++*destroyed;
    }
    void onEnter() override { *journal += std::string("+") + getName(); }
    void onExit() override {
        *journal += std::string("-") + getName();
        // When both container and removeOnExit are set, leaving removes another component by name
        // in the middle of the container's own removal pass.
        if (container != nullptr && removeOnExit != nullptr) container->remove(removeOnExit);
    }
    void update(float delta) override {
        *journal += std::string("u") + getName();
        lastDelta = delta;
        // Same for update: removeOnUpdate names a component, possibly this one, to remove during
        // visit.
        if (container != nullptr && removeOnUpdate != nullptr) container->remove(removeOnUpdate);
    }

    std::string* journal;
    int* destroyed;
    float lastDelta = 0;
    // Stays null unless a test sets it, and the removal hooks act only then.
    CCComponentContainer* container = nullptr;
    const char* removeOnUpdate = nullptr;
    const char* removeOnExit = nullptr;
};

// Reaches the stored dictionary to plant something that is not a component.
class OpenContainer : public CCComponentContainer {
public:
    using CCComponentContainer::CCComponentContainer;
    // Exposes the container's storage so a test can plant an object that is not a component.
    CCDictionary* dictionary() { return m_pComponents; }
};

// Stands in for the owning node, which is only ever passed around as a pointer here.
CCNode* const kOwner = reinterpret_cast<CCNode*>(0x1000);

}  // namespace

TEST(Components, DefaultsAndCreate) {
    CCComponent* component = CCComponent::create();
    ASSERT_NE(component, nullptr);
    // A fresh component has count 1, and enabled, an empty name and no owner are the defaults.
    EXPECT_EQ(component->retainCount(), 1u);
    EXPECT_TRUE(component->isEnabled());
    EXPECT_STREQ(component->getName(), "");
    EXPECT_EQ(component->getOwner(), nullptr);
    // serialize accepts a null argument and reports success.
    EXPECT_TRUE(component->serialize(nullptr));
    component->setEnabled(false);
    EXPECT_FALSE(component->isEnabled());
    component->setName("mover");
    EXPECT_STREQ(component->getName(), "mover");
    component->setName(nullptr);
    // Setting a null name reads back as an empty string.
    EXPECT_STREQ(component->getName(), "");
    // Pops the shared pool so the object from create() does not outlive the test.
    CCPoolManager::sharedPoolManager()->pop();
}

TEST(Components, ContainerAddsGetsAndRemoves) {
    std::string journal;
    int destroyed = 0;
    CCComponentContainer container(kOwner);
    EXPECT_TRUE(container.isEmpty());
    EXPECT_EQ(container.get("a"), nullptr);
    EXPECT_FALSE(container.remove("a")) << "nothing was ever added";

    auto* a = new Recorder("a", &journal, &destroyed);
    auto* b = new Recorder("b", &journal, &destroyed);
    auto* otherA = new Recorder("a", &journal, &destroyed);
    EXPECT_TRUE(container.add(a));
    EXPECT_TRUE(container.add(b));
    EXPECT_FALSE(container.add(otherA)) << "the name is taken";
    // A null component is refused.
    EXPECT_FALSE(container.add(nullptr));
    // Only the two accepted components got onEnter. The rejected duplicate did not.
    EXPECT_EQ(journal, "+a+b");
    // add stamps the container's owner on the component, while the refused one keeps a null owner.
    EXPECT_EQ(a->getOwner(), kOwner);
    EXPECT_EQ(otherA->getOwner(), nullptr);
    // 1 from new plus the container's reference.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(container.get("a"), a);
    EXPECT_EQ(container.get(nullptr), nullptr);
    EXPECT_FALSE(container.isEmpty());

    EXPECT_FALSE(container.remove("never"));
    EXPECT_TRUE(container.remove(otherA)) << "a component never added counts as removed";
    // Removing a component that was never added triggers no onExit.
    EXPECT_EQ(journal, "+a+b");

    EXPECT_TRUE(container.remove("a"));
    EXPECT_EQ(a->getOwner(), nullptr);
    // Removal clears the owner and drops the container's reference.
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_TRUE(container.remove(b));
    EXPECT_EQ(journal, "+a+b-a-b");
    EXPECT_TRUE(container.isEmpty());

    a->release();
    b->release();
    otherA->release();
    EXPECT_EQ(destroyed, 3);
}

// Components are added as c, a, b, so every callback must follow that order rather than name
// order.
TEST(Components, VisitAndRemoveAllFollowInsertionOrder) {
    std::string journal;
    int destroyed = 0;
    {
        CCComponentContainer container(kOwner);
        for (const char* name : {"c", "a", "b"}) {
            auto* component = new Recorder(name, &journal, &destroyed);
            container.add(component);
            // After this release the container holds the only reference, so removing a component
            // destroys it.
            component->release();
        }
        container.visit(0.25f);
        EXPECT_EQ(journal, "+c+a+bucuaub");
        // visit hands the same delta to each component's update.
        EXPECT_EQ(static_cast<Recorder*>(container.get("b"))->lastDelta, 0.25f);

        journal.clear();
        container.removeAll();
        EXPECT_EQ(journal, "-c-a-b");
        EXPECT_EQ(destroyed, 3);
        EXPECT_TRUE(container.isEmpty());
    }

    // The destructor releases what is left, without onExit.
    journal.clear();
    {
        CCComponentContainer container(kOwner);
        auto* component = new Recorder("d", &journal, &destroyed);
        container.add(component);
        component->release();
    }
    EXPECT_EQ(journal, "+d");
    // The container's destructor freed "d" (4 in total) without calling onExit.
    EXPECT_EQ(destroyed, 4);
}

TEST(Components, CallbacksMayRemoveComponents) {
    std::string journal;
    int destroyed = 0;
    CCComponentContainer container(kOwner);
    auto* a = new Recorder("a", &journal, &destroyed);
    auto* b = new Recorder("b", &journal, &destroyed);
    auto* c = new Recorder("c", &journal, &destroyed);
    for (Recorder* r : {a, b, c}) {
        r->container = &container;
        container.add(r);
        r->release();
    }
    a->removeOnUpdate = "a";  // itself
    b->removeOnUpdate = "c";  // a later one
    container.visit(1);
    EXPECT_EQ(journal, "+a+b+cua-aub-c");  // c, removed before its turn, is not updated
    // a removed itself and b removed c. Both were held only by the container, so both were
    // destroyed.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(container.get("b"), b);

    auto* d = new Recorder("d", &journal, &destroyed);
    container.add(d);
    d->release();
    // b's onExit removes d by name during removeAll, and d still gets exactly one onExit.
    b->removeOnExit = "d";
    journal.clear();
    container.removeAll();
    EXPECT_EQ(journal, "-b-d");
    EXPECT_EQ(destroyed, 4);
    EXPECT_TRUE(container.isEmpty());
}

TEST(Components, GetIgnoresObjectsThatAreNotComponents) {
    std::string journal;
    OpenContainer container(kOwner);
    auto* a = new Recorder("a", &journal);
    container.add(a);
    a->release();
    CCObject* stranger = new CCObject();
    container.dictionary()->setObject(stranger, "stranger");
    stranger->release();

    // The planted plain object under "stranger" is not returned by get, cannot be removed by name,
    // and visit skips it, as the journal shows.
    EXPECT_EQ(container.get("stranger"), nullptr);
    EXPECT_FALSE(container.remove("stranger"));
    container.visit(1);
    EXPECT_EQ(journal, "+aua");
    container.removeAll();
}
