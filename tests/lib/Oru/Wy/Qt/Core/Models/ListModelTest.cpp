// The list model: roles from item properties, notifications in order, the uid index, ownership.
#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include "Oru/Wy/Core/Exception.h"

#include "TestItems.h"
#include "support/CheckedModel.h"
#include "support/ExceptionText.h"
#include "support/ModelSignalLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::CheckedModel;
using Oru::Testing::ModelSignalLog;
using Oru::Testing::SharedSignalItem;
using Oru::Testing::TextItem;
using Oru::Testing::UidItem;
using Oru::Testing::WhatOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The default factory: no default item.
std::shared_ptr<QObject> NoItem()
{
    return {};
}

std::shared_ptr<TextItem> Text(const QString& text, bool enabled = true)
{
    return std::make_shared<TextItem>(text, enabled);
}

// A model of text items under Qt's model tester, its notifications recorded.
class ListModelTest : public ::testing::Test
{
protected:
    void Append(std::initializer_list<std::shared_ptr<QObject>> items)
    {
        for (const auto& item : items)
            model.Append(item);
        log.ClearTexts();
    }

    ListModel<TextItem> model;
    CheckedModel check{&model};
    ModelSignalLog log{&model};
};

// Roles missing, misnumbered or named after something else than the properties.
TEST(ListModelRolesTest, RolesAreTheDisplayTheItemAndEveryPropertyInOrder)
{
    ListModel<TextItem> model;
    const QHash<int, QByteArray> expected{
        {0, "display"}, {256, "viewModel"}, {257, "objectName"}, {258, "text"}, {259, "enabled"}};
    EXPECT_EQ(model.roleNames(), expected);
    EXPECT_EQ(model.roleForName("enabled"), 259);
    EXPECT_EQ(model.roleForName("missing"), -1);
}

// A display property that is not shown by role 0 or not announced with it.
TEST(ListModelRolesTest, DisplayPropertyFeedsRoleZeroAndItsChangesAnnounceBoth)
{
    ListModel<TextItem> model(NoItem, nullptr, "text");
    CheckedModel check{&model};
    const auto item = Text("one");
    model.Append(item);
    ModelSignalLog log{&model};

    EXPECT_EQ(model.roleNames().value(0), "text");
    EXPECT_EQ(model.data(model.index(0), 0).toString(), "one");
    item->SetText("two");
    item->SetEnabled(false);
    EXPECT_THAT(log.Texts(), ElementsAre("dataChanged 0 0 0 0 [258,0]", "dataChanged 0 0 0 0 [259]"));
    EXPECT_EQ(model.data(model.index(0), 0).toString(), "two");
}

// A reserved role name that slips through, or a message that does not name the culprits.
TEST(ListModelRolesTest, ReservedPropertyNameRefusesTheModel)
{
    using Reserved = Oru::Testing::ReservedItem;
    const auto what = WhatOf<Oru::Wy::Core::Exception::NotImplemented>([] { ListModel<Reserved> model; }, "none");
    EXPECT_EQ(what, std::string("Can't have model as a role name in ListModel<") +
                        Reserved::staticMetaObject.className() + ">");
}

// A factory that is never called, or an empty one that goes unnoticed.
TEST(ListModelRolesTest, EmptyFactoryFailsConstruction)
{
    EXPECT_THROW(ListModel<TextItem>(BaseListModel::ItemFactory()), std::bad_function_call);
}

// Several properties on one signal: the last of them is the one announced.
TEST(ListModelRolesTest, SharedNotifySignalAnnouncesTheLastProperty)
{
    ListModel<SharedSignalItem> model;
    const auto item = std::make_shared<SharedSignalItem>();
    model.Append(item);
    ModelSignalLog log{&model};
    item->SetLeft(3);
    EXPECT_THAT(log.Texts(), ElementsAre("dataChanged 0 0 0 0 [259]"));
}

// The count announced after the views hear of the end of the insertion, or for nothing.
TEST_F(ListModelTest, AppendAnnouncesTheCountBeforeTheEndOfTheInsertion)
{
    log.Also(&model, &BaseListModel::countChanged, "countChanged");
    model.Append(Text("a"));
    model.Append(Text("b"));
    model.Append(std::shared_ptr<QObject>());
    EXPECT_THAT(log.Texts(), ElementsAre("rowsAboutToBeInserted 0 0", "countChanged", "rowsInserted 0 0",
                                         "rowsAboutToBeInserted 1 1", "countChanged", "rowsInserted 1 1"));
    EXPECT_EQ(model.property("count").toInt(), 2);
    EXPECT_EQ(model.size(), 2);
    EXPECT_FALSE(model.isEmpty());
}

// Data read from the wrong item or role; role 256 not the item itself.
TEST_F(ListModelTest, DataReadsTheItemsProperties)
{
    const auto a = Text("a");
    const auto b = Text("b", false);
    Append({a, b});
    EXPECT_EQ(model.data(model.index(1), 258).toString(), "b");
    EXPECT_EQ(model.data(model.index(1), 259).toBool(), false);
    EXPECT_EQ(model.data(model.index(0), 256).value<QObject*>(), a.get());
    EXPECT_FALSE(model.data(model.index(0), 0).isValid());
    EXPECT_FALSE(model.data(model.index(0), 300).isValid());
    EXPECT_FALSE(model.headerData(0, ::Qt::Horizontal, 0).isValid());
}

// setData that writes the wrong property or claims success for a write it did not make.
TEST_F(ListModelTest, SetDataWritesThePropertyAndTheItemAnnouncesIt)
{
    const auto a = Text("a");
    Append({a});
    EXPECT_TRUE(model.setData(model.index(0), "z", 258));
    EXPECT_EQ(a->Text(), "z");
    EXPECT_THAT(log.Texts(), ElementsAre("dataChanged 0 0 0 0 [258]"));
    EXPECT_FALSE(model.setData(model.index(0), QVariant::fromValue<QObject*>(nullptr), 256));
    EXPECT_FALSE(model.setData(model.index(0), "x", 0));
    EXPECT_FALSE(model.setData(model.index(0), "x", 300));
}

// Reads outside the list that fail, or that give something else than the default item.
TEST(ListModelDefaultItemTest, MissingRowsGiveTheDefaultItem)
{
    ListModel<TextItem> plain;
    plain.Append(Text("a"));
    plain.Append(Text("b"));
    EXPECT_EQ(plain.get(5), nullptr);
    EXPECT_EQ(plain.get(-1), nullptr);

    const auto placeholder = std::make_shared<TextItem>("placeholder");
    ListModel<TextItem> model([placeholder] { return placeholder; });
    CheckedModel check{&model};
    EXPECT_EQ(model.first(), placeholder.get());
    EXPECT_EQ(model.last(), placeholder.get());
    model.Append(Text("a"));
    model.Append(Text("b"));
    EXPECT_EQ(model.get(5), placeholder.get());
    EXPECT_EQ(model.getItem(5), placeholder);
    EXPECT_EQ(model.last(), model.get(1));
    EXPECT_EQ(placeholder->parent(), nullptr);
}

// Insertion positions outside the list that assert or corrupt it instead of being clamped.
TEST_F(ListModelTest, InsertClampsItsPosition)
{
    const auto a = Text("a");
    const auto b = Text("b");
    const auto c = Text("c");
    const auto d = Text("d");
    model.Insert(-5, a);
    model.Insert(99, b);
    model.Insert(-1, BaseListModel::Items{c});
    model.Insert(1000, BaseListModel::Items{d});
    EXPECT_THAT(log.Texts(), ElementsAre("rowsAboutToBeInserted 0 0", "rowsInserted 0 0",
                                         "rowsAboutToBeInserted 1 1", "rowsInserted 1 1",
                                         "rowsAboutToBeInserted 0 0", "rowsInserted 0 0",
                                         "rowsAboutToBeInserted 3 3", "rowsInserted 3 3"));
    EXPECT_EQ(model.get(0), c.get());
    EXPECT_EQ(model.get(1), a.get());
    EXPECT_EQ(model.get(2), b.get());
    EXPECT_EQ(model.get(3), d.get());
}

// A list insertion split into several, or one whose empty pointers vanish.
TEST_F(ListModelTest, ListInsertionIsOneInsertionAndKeepsEmptyRows)
{
    log.Also(&model, &BaseListModel::countChanged, "countChanged");
    const auto a = Text("a");
    const auto b = Text("b");
    model.Append(BaseListModel::Items{a, nullptr});
    model.Prepend(BaseListModel::Items{b});
    model.Append(BaseListModel::Items{});
    EXPECT_THAT(log.Texts(), ElementsAre("rowsAboutToBeInserted 0 1", "countChanged", "rowsInserted 0 1",
                                         "rowsAboutToBeInserted 0 0", "countChanged", "rowsInserted 0 0"));
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.get(2), nullptr);
    EXPECT_FALSE(model.data(model.index(2), 258).isValid());
    EXPECT_EQ(model.indexOf(a.get()), 1);
    EXPECT_TRUE(model.contains(b.get()));
    EXPECT_FALSE(model.contains(Text("c").get()));
}

// Removals outside the list, of nothing or of an empty list that still notify.
TEST_F(ListModelTest, RemovalsOfNothingSendNothing)
{
    model.Remove(-1);
    model.Remove(model.count());
    model.Remove(std::shared_ptr<QObject>());
    model.Remove(std::static_pointer_cast<QObject>(Text("stranger")));
    model.Clear();
    EXPECT_THAT(log.Texts(), IsEmpty());
}

// A removed item that keeps notifying through the model, or stays owned by it.
TEST_F(ListModelTest, RemovedItemIsForgottenAndReleased)
{
    log.Also(&model, &BaseListModel::countChanged, "countChanged");
    const auto kept = Text("kept");
    std::weak_ptr<TextItem> dropped;
    {
        const auto item = Text("dropped");
        dropped = item;
        Append({kept, item});
    }
    model.Remove(1);
    EXPECT_TRUE(dropped.expired());
    model.Remove(kept);
    EXPECT_THAT(log.Texts(), ElementsAre("rowsAboutToBeRemoved 1 1", "countChanged", "rowsRemoved 1 1",
                                         "rowsAboutToBeRemoved 0 0", "countChanged", "rowsRemoved 0 0"));
    log.ClearTexts();
    kept->SetText("after");
    EXPECT_THAT(log.Texts(), IsEmpty());
    EXPECT_EQ(kept->parent(), nullptr);
}

// Parents set by the model left behind, or another parent kept after the item left.
TEST_F(ListModelTest, ItemsWithoutParentAreOwnedAndEveryLeavingItemLosesItsParent)
{
    QObject other;
    const auto orphan = Text("orphan");
    const auto adopted = Text("adopted");
    adopted->setParent(&other);
    Append({orphan, adopted});
    EXPECT_EQ(orphan->parent(), &model);
    EXPECT_EQ(adopted->parent(), &other);
    model.Clear();
    EXPECT_EQ(orphan->parent(), nullptr);
    EXPECT_EQ(adopted->parent(), nullptr);
}

// An item that outlives the model still parented to it, or the rows left behind unannounced.
TEST(ListModelLifecycleTest, DestructionClearsTheRowsAndReleasesTheItems)
{
    const auto kept = Text("kept");
    std::vector<std::string> texts;
    {
        ListModel<TextItem> model;
        model.Append(kept);
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&texts](const QModelIndex&, int first, int last) {
            texts.push_back("rowsRemoved " + std::to_string(first) + " " + std::to_string(last));
        });
    }
    EXPECT_THAT(texts, ElementsAre("rowsRemoved 0 0"));
    EXPECT_EQ(kept->parent(), nullptr);
}

// The reset bracket missing, or the inner removal and insertion sent outside it.
TEST_F(ListModelTest, ResetBracketsTheRemovalAndTheInsertion)
{
    Append({Text("a"), Text("b")});
    model.Reset({Text("c"), Text("d"), Text("e")});
    EXPECT_THAT(log.Texts(), ElementsAre("modelAboutToBeReset", "rowsAboutToBeRemoved 0 1", "rowsRemoved 0 1",
                                         "rowsAboutToBeInserted 0 2", "rowsInserted 0 2", "modelReset"));
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.data(model.index(2), 258).toString(), "e");
}

// An object in two rows announced for both, or for the wrong one once rows shift.
TEST_F(ListModelTest, SameObjectTwiceIsAnnouncedForItsFirstRow)
{
    const auto twice = Text("twice");
    const auto other = Text("other");
    Append({twice, other, twice});
    twice->SetText("1");
    model.Remove(0);
    twice->SetText("2");
    EXPECT_THAT(log.Texts(), ElementsAre("dataChanged 0 0 0 0 [258]", "rowsAboutToBeRemoved 0 0",
                                         "rowsRemoved 0 0", "dataChanged 1 0 1 0 [258]"));
    EXPECT_EQ(model.count(), 2);
}

// A view that removes the changed item while it hears of the change, and the model then
// touching what it released.
TEST_F(ListModelTest, ItemRemovedWhileItsChangeIsAnnounced)
{
    const auto item = Text("a");
    Append({item, Text("b")});
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [this, &item] { model.Remove(item); });
    item->SetText("changed");
    item->SetText("again");
    EXPECT_EQ(model.count(), 1);
    EXPECT_THAT(log.Texts(), ElementsAre("dataChanged 0 0 0 0 [258]", "rowsAboutToBeRemoved 0 0", "rowsRemoved 0 0"));
}

// Rows of changed items found stale after insertions and removals anywhere in the list.
TEST(ListModelRowLookupTest, ChangesAreAnnouncedForTheFirstRowHoldingTheSender)
{
    ListModel<TextItem> model;
    std::vector<std::shared_ptr<TextItem>> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(Text(QString::number(i)));
    std::vector<QObject*> truth;
    std::vector<int> announced;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&announced](const QModelIndex& topLeft) { announced.push_back(topLeft.row()); });

    std::mt19937 random(7);
    auto pick = [&random](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
    for (int step = 0; step < 600; ++step) {
        const int action = pick(5);
        const auto item = pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
        const int size = static_cast<int>(truth.size());
        if (action == 0 || size < 3) {
            model.Append(item);
            truth.push_back(item.get());
        } else if (action == 1) {
            const int position = pick(size + 1);
            model.Insert(position, item);
            truth.insert(truth.begin() + position, item.get());
        } else if (action == 2) {
            const int row = pick(size);
            model.Remove(row);
            truth.erase(truth.begin() + row);
        } else {
            // Several changes in a row, as after one structural change.
            for (int n = 0; n < 1 + pick(20); ++n) {
                const auto changed = pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))];
                announced.clear();
                changed->SetText(changed->Text() + "x");
                const auto first = std::find(truth.begin(), truth.end(), changed.get());
                if (first == truth.end()) {
                    ASSERT_THAT(announced, IsEmpty()) << "step " << step;
                } else {
                    ASSERT_THAT(announced, ElementsAre(static_cast<int>(first - truth.begin()))) << "step " << step;
                }
                ASSERT_EQ(model.indexOf(changed.get()),
                          first == truth.end() ? -1 : static_cast<int>(first - truth.begin()));
            }
        }
        ASSERT_EQ(model.count(), static_cast<int>(truth.size()));
    }
}

// The uid index: lookups after renames, replacements and removals.
class ListModelUidTest : public ::testing::Test
{
protected:
    std::shared_ptr<UidItem> Add(const QString& uid)
    {
        auto item = std::make_shared<UidItem>(uid, uid.toLower());
        model.Append(item);
        return item;
    }

    ListModel<UidItem> model{NoItem, nullptr, {}, "uid"};
    CheckedModel check{&model};
};

// A renamed item still found under its old uid, or a replaced one that loses its row.
TEST_F(ListModelUidTest, IndexFollowsRenamesAndReplacements)
{
    const auto first = Add("A");
    const auto second = Add("B");
    EXPECT_EQ(model.getByUid("A"), first.get());
    first->SetUid("C");
    EXPECT_EQ(model.getByUid("A"), nullptr);
    EXPECT_EQ(model.get(QString("C")), first.get());
    const auto third = Add("B");
    EXPECT_EQ(model.getByUid("B"), third.get());
    EXPECT_EQ(model.indexOf(second.get()), 1);
    EXPECT_EQ(model.indexOf(QString("B")), 2);
    // The replaced item's rename must not drop the entry that now belongs to the third.
    second->SetUid("D");
    EXPECT_EQ(model.getByUid("B"), third.get());
    EXPECT_EQ(model.getByUid("D"), second.get());
    first->SetUid("");
    EXPECT_EQ(model.getByUid("C"), nullptr);
}

// A removed item still found, or its later renames entering the index.
TEST_F(ListModelUidTest, RemovedItemLeavesTheIndexForGood)
{
    const auto first = Add("A");
    Add("B");
    model.Remove(first);
    EXPECT_EQ(model.getByUid("A"), nullptr);
    ModelSignalLog log{&model};
    first->SetUid("E");
    first->SetLabel("changed");
    EXPECT_EQ(model.getByUid("E"), nullptr);
    EXPECT_THAT(log.Texts(), IsEmpty());
    model.Clear();
    EXPECT_EQ(model.getByUid("B"), nullptr);
}

// A missing uid that finds an empty row instead of nothing.
TEST_F(ListModelUidTest, UnknownUidHasNoRow)
{
    Add("A");
    model.Append(BaseListModel::Items{nullptr});
    EXPECT_EQ(model.indexOf(QString("Z")), -1);
    EXPECT_EQ(model.indexOf(static_cast<const QObject*>(nullptr)), 1);
}

} // namespace
