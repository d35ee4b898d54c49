// The page list and a page's tile list as QML list models: the page look-up by text, the
// current page's signals and ends, the roles and the row changes of a tile.
#include "Sources/ViewModels/ExternalToolViewModel.h"
#include "Sources/ViewModels/ToolsCategoryViewModel.h"
#include "Sources/ViewModels/ToolsViewModel.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using ::testing::ElementsAre;

namespace {

// Six pages as the menu shows them with both USB keys.
class ToolsCategoryViewModelTest : public ::testing::Test
{
protected:
    ToolsCategoryViewModelTest()
    {
        // The order fixes the indexes the tests use: Production is 0, Maintenance 3, Debugging 5.
        // The pages are made without a parent and Add() makes the list their parent, so the list
        // deletes them.
        for (const char* name : {"Production", "Design", "Validation", "Maintenance", "Logging", "Debugging"})
            tools.Add(new ToolsViewModel(QString::fromLatin1(name), nullptr));
    }

    ToolsCategoryViewModel tools{QStringLiteral("Tools"), nullptr};
};

// A number selects that index unchecked; a word the first title containing it, else the first page.
TEST_F(ToolsCategoryViewModelTest, SetCurrentByText)
{
    // Matching ignores case and takes the first hit: "de" is in both Design (1) and Debugging (5)
    // and gives 1. The empty text is contained in every title and so gives 0. "9" and "-1" are
    // taken as they are, which leaves the list without a current page.
    const struct
    {
        const char* text;
        int index;
        // Null where the index has no page, so that GetCurrentItem() must return null.
        const char* current;
    } cases[] = {
        {"maint", 3, "Maintenance"}, {"2", 2, "Validation"}, {"xyz", 0, "Production"},
        {"LOGGING", 4, "Logging"},   {"", 0, "Production"},  {"9", 9, nullptr},
        {"-1", -1, nullptr},         {"de", 1, "Design"},
    };
    for (const auto& entry : cases) {
        // Starts each case from 5, an index no case expects, so that a result of 0 must come from
        // the call and not from the case before.
        tools.setCurrentIndex(5);
        tools.SetCurrent(QString::fromLatin1(entry.text));
        EXPECT_EQ(tools.GetCurrentIndex(), entry.index) << entry.text;
        EXPECT_EQ(tools.property("currentIndex").toInt(), entry.index) << entry.text;
        ToolsViewModel* current = tools.GetCurrentItem();
        if (entry.current == nullptr) {
            EXPECT_EQ(current, nullptr) << entry.text;
        } else {
            // Ends the test here on null, as the next line dereferences the page.
            ASSERT_NE(current, nullptr) << entry.text;
            EXPECT_EQ(current->objectName().toStdString(), entry.current);
        }
    }
    // Find() itself has no fallback; only SetCurrent() turns a miss into the first page.
    EXPECT_EQ(tools.Find(QStringLiteral("xyz")), nullptr);
    EXPECT_EQ(tools.GetIndex(static_cast<const ToolsViewModel*>(nullptr)), -1);
}

// The same index emits nothing; a new one emits currentIndexChanged(row), then currentItemChanged().
TEST_F(ToolsCategoryViewModelTest, CurrentIndexSignals)
{
    // Both signals write to one list, which shows their order; two separate spies would only count
    // them.
    std::vector<std::string> order;
    QObject::connect(&tools, &ToolsCategoryViewModel::currentIndexChanged,
                     [&order](int row) { order.push_back("index " + std::to_string(row)); });
    QObject::connect(&tools, &ToolsCategoryViewModel::currentItemChanged, [&order] { order.push_back("item"); });

    // A new list already stands at 0, so this is no change.
    tools.setCurrentIndex(0);
    EXPECT_TRUE(order.empty());
    tools.setCurrentIndex(2);
    EXPECT_THAT(order, ElementsAre("index 2", "item"));

    order.clear();
    tools.setCurrentItem(tools.Find(QStringLiteral("Logging")));
    // Being a child of the list does not make it a page; only Add() does. The parent is there so
    // that the object gets deleted.
    tools.setCurrentItem(new ToolsViewModel(QStringLiteral("Elsewhere"), &tools));
    tools.setCurrentItem(nullptr);
    // Holds the signals of all three calls: Logging moves the index from 2 to 4, the other two add
    // nothing.
    EXPECT_THAT(order, ElementsAre("index 4", "item")) << "pages not in the list change nothing";
}

// No step past either end.
TEST_F(ToolsCategoryViewModelTest, StepsStopAtTheEnds)
{
    QSignalSpy changes(&tools, &ToolsCategoryViewModel::currentIndexChanged);
    // Already at 0, so this step neither moves nor signals.
    tools.decrementCurrentIndex();
    EXPECT_EQ(tools.GetCurrentIndex(), 0);
    // Eight steps over six pages: the first five lead from 0 to 5, the last three stay there,
    // which leaves five signals.
    for (int step = 0; step < 8; ++step)
        tools.incrementCurrentIndex();
    EXPECT_EQ(tools.GetCurrentIndex(), 5);
    EXPECT_EQ(changes.count(), 5);
    tools.decrementCurrentIndex();
    EXPECT_EQ(tools.GetCurrentIndex(), 4);
}

// Pages: count signalled without row insertions; null ignored; title at role 0, the page at 256.
TEST_F(ToolsCategoryViewModelTest, PagesAndRoles)
{
    // The spies are made after the constructor added its six pages, so they count only what
    // happens here.
    QSignalSpy counts(&tools, &ToolsCategoryViewModel::countChanged);
    QSignalSpy inserts(&tools, &QAbstractItemModel::rowsInserted);
    tools.Add(nullptr);
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(tools.rowCount(), 6);

    auto* extra = new ToolsViewModel(QStringLiteral("Extra"), nullptr);
    tools.Add(extra);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    // Made without a parent, the page now belongs to the list.
    EXPECT_EQ(extra->parent(), &tools);
    EXPECT_EQ(tools.property("count").toInt(), 7);

    const auto names = tools.roleNames();
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(names.value(0), "display");
    EXPECT_EQ(names.value(13), "toolTip");
    EXPECT_EQ(names.value(256), "viewModel");

    EXPECT_EQ(tools.data(tools.index(3), 0).toString(), QStringLiteral("Maintenance"));
    EXPECT_EQ(tools.data(tools.index(6), 256).value<ToolsViewModel*>(), extra);
    // The role is in the name table, yet data() finds its value through a property of that name,
    // which a page does not have.
    EXPECT_FALSE(tools.data(tools.index(3), 13).isValid()) << "toolTip names no property of a page";
    EXPECT_FALSE(tools.data(tools.index(3), 257).isValid());
    // With "Extra" there are seven rows, 0 to 6, so 7 is the first index past the end.
    EXPECT_FALSE(tools.data(tools.index(7), 0).isValid());
    EXPECT_FALSE(tools.data(tools.index(-1), 0).isValid());
}

// One page with two tiles.
class ToolsViewModelTest : public ::testing::Test
{
protected:
    ToolsViewModelTest()
    {
        // Both tiles exist by now, since the member initialisers run before the constructor's
        // body.
        page.Add(first);
        page.Add(second);
    }

    ToolsViewModel page{QStringLiteral("Validation"), nullptr};
    // Plain pointers, as the page becomes the parent of a tile that has none and deletes it. One
    // tile has an empty tool tip and the other its own, so that the tests can tell the fallback
    // from a given text.
    ExternalToolViewModel* first = new ExternalToolViewModel(QStringLiteral("Touchscreen"), QString(), 0xF0A6, 13);
    ExternalToolViewModel* second = new ExternalToolViewModel(QStringLiteral("Keyboard"), QString("Keys"), 0, 11);
};

// The role table, exactly.
TEST_F(ToolsViewModelTest, RoleNames)
{
    // Comparing the whole table makes an added role fail as well as a missing one; 257 is left out
    // on purpose of the comparison's numbers.
    const QHash<int, QByteArray> expected{{0, "display"},     {3, "toolTip"}, {4, "statusTip"}, {256, "viewModel"},
                                          {258, "icon"},      {259, "enabled"}, {260, "status"}};
    EXPECT_EQ(page.roleNames(), expected);
}

// Each named role reads its tile's property; 256 is the tile for QML to call; others are invalid.
TEST_F(ToolsViewModelTest, DataByRole)
{
    second->SetStatus(QStringLiteral("ON"));
    const QModelIndex row = page.index(1);
    EXPECT_EQ(page.data(row, 0).toString(), QStringLiteral("Keyboard"));
    EXPECT_EQ(page.data(row, 3).toString(), QStringLiteral("Keys"));
    EXPECT_EQ(page.data(page.index(0), 3).toString(), QStringLiteral("Touchscreen")) << "empty tool tip: the name";
    EXPECT_EQ(page.data(row, 4).toString(), QString());
    EXPECT_EQ(page.data(row, 258).toInt(), 0);
    EXPECT_EQ(page.data(page.index(0), 258).toInt(), 0xF0A6);
    EXPECT_TRUE(page.data(row, 259).toBool());
    EXPECT_EQ(page.data(row, 260).toString(), QStringLiteral("ON"));

    const QVariant tile = page.data(row, 256);
    // The variant holds the interface type and not ExternalToolViewModel*, so that
    // value<IToolViewModel*>() finds the tile whatever its class.
    EXPECT_STREQ(tile.typeName(), "IToolViewModel*");
    EXPECT_EQ(tile.value<IToolViewModel*>(), second);
    EXPECT_EQ(qvariant_cast<QObject*>(tile), second);

    // Neither 257 nor 1 is in the role table; the line after them asks for row 2 of a page with
    // rows 0 and 1.
    EXPECT_FALSE(page.data(row, 257).isValid());
    EXPECT_FALSE(page.data(row, 1).isValid());
    EXPECT_FALSE(page.data(page.index(2), 0).isValid());
    EXPECT_EQ(page.GetIndex(second), 1);
    EXPECT_EQ(page.GetIndex(nullptr), -1);
}

// A status change reports role 260 for its row, an icon change 258; the enabled flag none.
TEST_F(ToolsViewModelTest, TileChangesReachTheirRow)
{
    QSignalSpy changes(&page, &QAbstractItemModel::dataChanged);
    second->SetStatus(QStringLiteral("ON"));
    second->SetIcon(0xF205);
    first->SetEnabled(false);
    // Three changes, two reports. It must stop the test on a mismatch, because the lines below
    // index into the spy.
    ASSERT_EQ(changes.count(), 2);
    // The arguments of dataChanged are the first index, the last index and the roles; first and
    // last are both row 1, so the other tile is not refreshed.
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(changes[0][2].value<QVector<int>>(), QVector<int>{260});
    EXPECT_EQ(changes[1][2].value<QVector<int>>(), QVector<int>{258});

    // The page already references this tile since Add(); connecting it again would report each
    // change twice.
    page.ReferenceItem(second);
    changes.clear();
    // The text has to differ from "ON", as setting the same status signals nothing.
    second->SetStatus(QStringLiteral("OFF"));
    EXPECT_EQ(changes.count(), 1) << "a second reference connects nothing more";
}

// Null tiles are ignored; a tile keeps the parent it has; inserted rows are announced.
TEST_F(ToolsViewModelTest, AddAndDereference)
{
    QSignalSpy inserts(&page, &QAbstractItemModel::rowsInserted);
    page.Add(nullptr);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(page.rowCount(), 2);
    EXPECT_EQ(first->parent(), &page);

    QObject owner;
    auto* owned = new ExternalToolViewModel(QStringLiteral("Audio"), QString(), 0xF1C7, 14);
    // Given a parent before Add(), so the page must leave it alone; the owner deletes the tile at
    // the end of the test.
    owned->setParent(&owner);
    page.Add(owned);
    EXPECT_EQ(owned->parent(), &owner);
    ASSERT_EQ(inserts.count(), 1);
    // The second argument of rowsInserted is the first new row, here 2 after the tiles in 0 and 1.
    EXPECT_EQ(inserts[0][1].toInt(), 2);

    QSignalSpy changes(&page, &QAbstractItemModel::dataChanged);
    page.DereferenceItem(owned);
    // A real change, so the tile itself signals; the page no longer passes it on once
    // dereferenced.
    owned->SetStatus(QStringLiteral("ON"));
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
