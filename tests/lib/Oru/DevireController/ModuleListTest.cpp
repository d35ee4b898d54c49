// The controller's module list: adding, removing, snapshots, and module destruction outside its lock.
#include "Oru/DevireController/ModuleList.h"

#include "Oru/DevireController/Features/Feature.h"

#include "support/RecordingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Oru::DevireController;
using Oru::Testing::RecordingModule;

namespace {

// A feature whose destruction asks the list something, as a removal path may.
class AskingFeature : public Features::Feature
{
public:
    AskingFeature(ModuleList& list, std::size_t& seen) : _list(list), _seen(seen) {}
    // Runs in whichever thread drops the last reference to the module, and at that moment. If the
    // list still held its lock then, this call to Size would block.
    ~AskingFeature() override { _seen = _list.Size(); }

    void Accept(Features::FeaturesVisitor&) override {}
    void Accept(const Features::ConstFeaturesVisitor&) const override {}

private:
    // Both references point into the running test, so the list and the counter have to outlive the
    // feature.
    ModuleList& _list;
    std::size_t& _seen;
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty list.
class ModuleListTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingModule> NewModule()
    {
        return RecordingModule::Create(ModuleType::E_10Buttons, onButtonsUpdated);
    }

    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    ModuleList list;
};

} // namespace

// The controller gives the blink updater to the module that made the list hold exactly one.
TEST_F(ModuleListTest, AddTellsHowManyModulesTheListHolds)
{
    EXPECT_EQ(0u, list.Size());
    auto first = NewModule();
    auto second = NewModule();
    EXPECT_EQ(1u, list.Add(first));
    EXPECT_EQ(2u, list.Add(second));
    EXPECT_EQ(2u, list.Size());
}

// The removal after the snapshot must change the list but not the copy, which still holds both
// modules in the order they were added.
TEST_F(ModuleListTest, SnapshotKeepsListOrderAndIsACopy)
{
    auto first = NewModule();
    auto second = NewModule();
    list.Add(first);
    list.Add(second);
    const ModuleList::Modules snapshot = list.Snapshot();
    EXPECT_TRUE(list.Remove(first));
    ASSERT_EQ(2u, snapshot.size());
    EXPECT_EQ(first, snapshot[0]);
    EXPECT_EQ(second, snapshot[1]);
    EXPECT_EQ((ModuleList::Modules{second}), list.Snapshot());
}

TEST_F(ModuleListTest, RemoveOfAModuleNotListed)
{
    auto listed = NewModule();
    list.Add(listed);
    // A module that was not added, a null pointer and a module already removed are all answered
    // with false, and the list stays as it was.
    EXPECT_FALSE(list.Remove(NewModule()));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(1u, list.Size());
    EXPECT_TRUE(list.Remove(listed));
    EXPECT_FALSE(list.Remove(listed));
    EXPECT_EQ(0u, list.Size());
}

// A module destroyed by its removal must not be destroyed under the list's lock, or asking the list deadlocks.
TEST_F(ModuleListTest, RemovedModuleIsDestroyedOutsideTheLock)
{
    // The list holds at most two modules here, so 99 cannot come from Size; if it is still there
    // at the end, the feature's destructor did not run.
    std::size_t seen = 99;
    auto module = NewModule();
    module->AddFeature(std::make_shared<AskingFeature>(list, seen));
    auto other = NewModule();
    list.Add(module);
    list.Add(other);
    // The weak pointer follows the module without owning it. After the reset below, the list holds
    // the one remaining lasting reference.
    std::weak_ptr<RecordingModule> watch = module;
    module.reset();

    EXPECT_TRUE(list.Remove(watch.lock()));
    EXPECT_TRUE(watch.expired());
    // The destructor saw the list after the removal, with just the other module left in it.
    EXPECT_EQ(1u, seen);
}

TEST_F(ModuleListTest, AddIfAbsentListsAModuleOnce)
{
    auto first = NewModule();
    auto second = NewModule();
    // The pair tells whether the module was added and how many the list then holds. The repeated
    // call gives false with the count still at 1.
    EXPECT_EQ(std::make_pair(true, std::size_t{1}), list.AddIfAbsent(first));
    EXPECT_EQ(std::make_pair(false, std::size_t{1}), list.AddIfAbsent(first));
    EXPECT_EQ(std::make_pair(true, std::size_t{2}), list.AddIfAbsent(second));
    EXPECT_EQ((ModuleList::Modules{first, second}), list.Snapshot());
}

TEST_F(ModuleListTest, ClearHandsBackTheModulesInOrder)
{
    auto first = NewModule();
    auto second = NewModule();
    list.Add(first);
    list.Add(second);
    EXPECT_EQ((ModuleList::Modules{first, second}), list.Clear());
    EXPECT_EQ(0u, list.Size());
    EXPECT_TRUE(list.Clear().empty());
}

// Changes during a walk must neither invalidate it nor show up in it.
TEST_F(ModuleListTest, IteratorWalksTheVersionCurrentAtItsStart)
{
    auto first = NewModule();
    auto second = NewModule();
    list.Add(first);
    list.Add(second);
    ModuleList::Modules seen;
    // The first round empties the list and adds a new module, yet the walk goes on to the second
    // old one. The second round finds neither old module to remove and adds another, which leaves
    // the two new ones counted below.
    for (const auto& module : list) {
        seen.push_back(module);
        list.Remove(first);
        list.Remove(second);
        list.Add(NewModule());
    }
    EXPECT_EQ((ModuleList::Modules{first, second}), seen);
    EXPECT_EQ(2u, list.Size());
}

TEST_F(ModuleListTest, IteratorsOfAnEmptyListAndPastTheLastAreTheEnd)
{
    EXPECT_TRUE(list.begin() == list.end());
    auto module = NewModule();
    list.Add(module);
    auto it = list.begin();
    EXPECT_TRUE(it != list.end());
    EXPECT_EQ(module, *it);
    EXPECT_EQ(module.get(), it->get());
    // The postfix step hands back the old place, still on the module, while the iterator itself
    // moves on to the end.
    EXPECT_TRUE(it++ != list.end());
    EXPECT_TRUE(it == list.end());
    EXPECT_TRUE(list.begin() == list.begin());
}
