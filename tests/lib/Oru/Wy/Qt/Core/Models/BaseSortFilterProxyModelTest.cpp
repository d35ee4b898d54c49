// The item proxy: its two switches, filtering and sorting by item objects, its count.
#include "Oru/Wy/Qt/Core/Models/BaseSortFilterProxyModel.h"
#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include "TestItems.h"
#include "support/CheckedModel.h"
#include "support/ModelSignalLog.h"

#include <QStringListModel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::CheckedModel;
using Oru::Testing::ModelSignalLog;
using Oru::Testing::TextItem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Filtering keeps the enabled items; sorting orders by text. Records every item it was asked about.
class EnabledByText : public BaseSortFilterProxyModel
{
public:
    using BaseSortFilterProxyModel::BaseSortFilterProxyModel;

    bool FilterAcceptsItem(QObject* item) const override
    {
        asked.push_back(item);
        return !Filtering() || (item && item->property("enabled").toBool());
    }

    bool ItemLessThan(QObject* left, QObject* right) const override
    {
        return Sorting() && left->property("text").toString() < right->property("text").toString();
    }

    mutable std::vector<QObject*> asked;
};

class BaseSortFilterProxyModelTest : public ::testing::Test
{
protected:
    BaseSortFilterProxyModelTest()
    {
        for (const auto& item : items)
            source.Append(item);
        proxy.setSourceModel(&source);
    }

    std::vector<std::shared_ptr<TextItem>> items{std::make_shared<TextItem>("c", true),
                                                 std::make_shared<TextItem>("a", false),
                                                 std::make_shared<TextItem>("b", true)};
    ListModel<TextItem> source;
    EnabledByText proxy{nullptr};
    CheckedModel checkSource{&source};
    CheckedModel checkProxy{&proxy};
};

// A switch that notifies in the wrong order, or again for an unchanged value.
TEST_F(BaseSortFilterProxyModelTest, FilteringSwitchNotifiesOnlyChanges)
{
    std::vector<std::string> texts;
    QObject::connect(&proxy, &BaseSortFilterProxyModel::filteringChanging, [&] { texts.push_back("changing"); });
    QObject::connect(&proxy, &BaseSortFilterProxyModel::filteringChanged,
                     [&] { texts.push_back(proxy.Filtering() ? "changed true" : "changed false"); });
    proxy.SetFiltering(true);
    proxy.SetFiltering(true);
    EXPECT_THAT(texts, ElementsAre("changing", "changed true"));
    EXPECT_TRUE(proxy.property("filtering").toBool());
}

// A filter whose refused rows remain, or a count that does not follow.
TEST_F(BaseSortFilterProxyModelTest, RefusedItemsAreAbsentAndTheCountFollows)
{
    int counts = 0;
    QObject::connect(&proxy, &BaseSortFilterProxyModel::countChanged, [&] { ++counts; });
    EXPECT_EQ(proxy.property("count").toInt(), 3);
    proxy.SetFiltering(true);
    EXPECT_EQ(proxy.property("count").toInt(), 2);
    EXPECT_GE(counts, 1);
    EXPECT_EQ(proxy.IndexOf(items[1].get()), -1);
    EXPECT_EQ(proxy.IndexOf(items[2].get()), 1);
    EXPECT_EQ(proxy.getObject(0), items[0].get());

    counts = 0;
    source.Append(std::make_shared<TextItem>("d", true));
    source.Append(std::make_shared<TextItem>("e", false));
    EXPECT_EQ(proxy.property("count").toInt(), 3);
    source.Remove(0);
    EXPECT_EQ(proxy.property("count").toInt(), 2);
    EXPECT_EQ(counts, 2);
}

// Sorting that does not happen, or a switch that notifies without a change.
TEST_F(BaseSortFilterProxyModelTest, SortingSwitchSortsOnTheFirstColumnAscending)
{
    int changes = 0;
    QObject::connect(&proxy, &BaseSortFilterProxyModel::sortingChanged, [&] { ++changes; });
    proxy.SetSorting(false);
    EXPECT_EQ(changes, 0);
    proxy.SetSorting(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(proxy.sortColumn(), 0);
    EXPECT_EQ(proxy.sortOrder(), ::Qt::AscendingOrder);
    EXPECT_EQ(proxy.getObject(0), items[1].get());
    EXPECT_EQ(proxy.getObject(1), items[2].get());
    EXPECT_EQ(proxy.getObject(2), items[0].get());
    EXPECT_EQ(proxy.IndexOf(items[0].get()), 2);
}

// Proxy rows that do not exist reading something else than the source's default item.
TEST(BaseSortFilterProxyModelSourceTest, MissingRowsAndForeignSourcesGiveNoItem)
{
    const auto placeholder = std::make_shared<TextItem>("placeholder");
    ListModel<TextItem> list([placeholder] { return placeholder; });
    EnabledByText proxy{true, nullptr};
    proxy.setSourceModel(&list);
    EXPECT_EQ(proxy.getObject(4), placeholder.get());
    EXPECT_EQ(proxy.IndexOf(placeholder.get()), -1);

    // Any other source: the hooks receive null.
    QStringListModel strings({"x", "y"});
    proxy.setSourceModel(&strings);
    EXPECT_EQ(proxy.getObject(0), nullptr);
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_THAT(proxy.asked, ::testing::Contains(nullptr));
}

// A count that goes stale when the proxy is reset: a new source, or a source reset.
TEST_F(BaseSortFilterProxyModelTest, CountFollowsResets)
{
    std::vector<int> counts;
    QObject::connect(&proxy, &BaseSortFilterProxyModel::countChanged,
                     [&] { counts.push_back(proxy.property("count").toInt()); });
    source.Reset({std::make_shared<TextItem>("x"), std::make_shared<TextItem>("y")});
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 2);

    counts.clear();
    ListModel<TextItem> other;
    other.Append(std::make_shared<TextItem>("q"));
    proxy.setSourceModel(&other);
    EXPECT_THAT(counts, ElementsAre(1));

    counts.clear();
    QStringListModel strings({"x", "y", "z"});
    proxy.setSourceModel(&strings);
    counts.clear();
    strings.setStringList({"only"});
    EXPECT_THAT(counts, ElementsAre(1));
}

} // namespace
