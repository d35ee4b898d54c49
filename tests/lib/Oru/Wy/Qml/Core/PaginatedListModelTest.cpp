// The paginated model: pages cut from a source model, the current page, the QML type.
#include "Oru/Wy/Qml/Core/PaginatedListModel.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include "../../Qt/Core/Models/TestItems.h"
#include "support/CheckedModel.h"
#include "support/ExceptionText.h"
#include "support/ModelSignalLog.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringListModel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Oru::Testing::CheckedModel;
using Oru::Testing::ModelSignalLog;
using Oru::Testing::WhatOf;
using Oru::Wy::Qml::Core::PaginatedListModel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds source rows whose text carries their original row number, so a page's content tells which
// source row it reads: "r24" is row 24. The tests give such a source to the paginated model,
// change it, and then look at the page sizes, the current page and the signals. Each rebuild cuts
// the source anew and brings the current page back into range, or to -1 without pages. The last
// test repeats the basics from QML.
QStringList Rows(int count, const QString& prefix = "r")
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << prefix + QString::number(i);
    return rows;
}

// The page's row count.
int RowsOfPage(const PaginatedListModel& model, int page)
{
    const auto* proxy = qobject_cast<QAbstractItemModel*>(model.get(page));
    // -1 marks a page that is missing or is no item model, which keeps it apart from a page with 0
    // rows.
    return proxy ? proxy->rowCount() : -1;
}

// Row counts of the pages in order, so 25 rows at 12 per page give {12, 12, 1}.
std::vector<int> PageSizes(const PaginatedListModel& model)
{
    std::vector<int> sizes;
    for (int page = 0; page < model.count(); ++page)
        sizes.push_back(RowsOfPage(model, page));
    return sizes;
}

// A paginated model over a list of strings, both under Qt's model tester.
class PaginatedListModelTest : public ::testing::Test
{
protected:
    void UseRows(int count)
    {
        // The source is filled before the model gets it, so the pages are already built when the
        // test goes on.
        source.setStringList(Rows(count));
        model.SetSource(&source);
    }

    // Members are destroyed in reverse order: the checkers go first, then the model, and the
    // source last, so neither the model nor a checker outlives what it points to.
    QStringListModel source;
    PaginatedListModel model;
    CheckedModel checkSource{&source};
    CheckedModel checkModel{&model};
};

// Pages before any rebuild, or a current page without pages.
TEST_F(PaginatedListModelTest, WithoutSourceThereAreNoPages)
{
    EXPECT_EQ(model.ItemsPerPage(), 12);
    EXPECT_EQ(model.CurrentPageIndex(), 0);
    EXPECT_EQ(model.Source(), nullptr);
    // Until this first rebuild the current page is 0 even without pages; the rebuild finds none
    // and sets it to -1.
    model.UpdatePages();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.CurrentPageIndex(), -1);
}

// Page counts rounded the wrong way, or a last page that runs past the source.
struct PagingCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int rows;
    int itemsPerPage;
    std::vector<int> pageSizes;
};

class PaginatedListModelPagingTest : public ::testing::TestWithParam<PagingCase>
{
};

TEST_P(PaginatedListModelPagingTest, CutsTheSourceIntoPages)
{
    QStringListModel source(Rows(GetParam().rows));
    PaginatedListModel model;
    CheckedModel check{&model};
    model.SetItemsPerPage(GetParam().itemsPerPage);
    model.SetSource(&source);
    EXPECT_EQ(PageSizes(model), GetParam().pageSizes);
    EXPECT_EQ(model.CurrentPageIndex(), 0);
}

// The count is rows divided by page size, rounded up: 12 rows at 12 give one page and no empty
// second one, while 13 rows need a second page for the one left over.
INSTANTIATE_TEST_SUITE_P(Sizes, PaginatedListModelPagingTest,
                         ::testing::Values(PagingCase{"OnePage", 12, 12, {12}}, PagingCase{"OneMore", 13, 12, {12, 1}},
                                           PagingCase{"ThreePages", 25, 12, {12, 12, 1}},
                                           PagingCase{"SingleRows", 3, 1, {1, 1, 1}},
                                           PagingCase{"LargePage", 5, 1000, {5}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages that do not read the source's rows and their live data.
TEST_F(PaginatedListModelTest, PagesShowTheirSourceRowsLive)
{
    UseRows(25);
    // The third page starts at source row 2 * 12 = 24, which is the last of the 25 rows.
    auto* third = qobject_cast<QAbstractItemModel*>(model.get(2));
    ASSERT_NE(third, nullptr);
    CheckedModel checkPage{third};
    EXPECT_EQ(third->data(third->index(0, 0)).toString(), "r24");
    // The "viewModel" role must deliver the same object as get(), since a view reaches the page
    // through the role.
    EXPECT_EQ(model.data(model.index(2), model.roleForName("viewModel")).value<QObject*>(), third);
    // The page pointer fetched earlier is read again below, so a change of data must reach the
    // existing page.
    source.setData(source.index(24, 0), "changed");
    EXPECT_EQ(third->data(third->index(0, 0)).toString(), "changed");
    auto* second = qobject_cast<QAbstractItemModel*>(model.get(1));
    // Row 11 of the second page is source row 12 + 11 = 23, the last before the third page.
    EXPECT_EQ(second->data(second->index(11, 0)).toString(), "r23");
}

// A current page left past the pages, or a page count that does not follow the source.
TEST_F(PaginatedListModelTest, RemovingRowsBringsTheCurrentPageBack)
{
    UseRows(25);
    model.SetCurrentPageIndex(2);
    // Rows go one at a time, so the page count falls in steps: to 2 at 24 rows and to 1 at 12. The
    // current page, 2 at first, has to follow each step.
    while (source.rowCount() > 12)
        source.removeRows(0, 1);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.CurrentPageIndex(), 0);
}

// Pages kept for an emptied source, or no current page once rows come back.
TEST_F(PaginatedListModelTest, EmptiedSourceHasNoPagesUntilRowsReturn)
{
    UseRows(5);
    source.removeRows(0, 5);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.CurrentPageIndex(), -1);
    // The inserted rows are empty strings; only their number matters. The current page must leave
    // -1 by itself.
    source.insertRows(0, 2);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.CurrentPageIndex(), 0);
}

// A page size that notifies without a change, or a refused one that changes something.
TEST_F(PaginatedListModelTest, PageSizeMustBePositive)
{
    UseRows(25);
    int changes = 0;
    QObject::connect(&model, &PaginatedListModel::ItemsPerPageChanged, [&] { ++changes; });
    // 12 is already the page size, so setting it must not notify.
    model.SetItemsPerPage(12);
    EXPECT_EQ(changes, 0);
    for (int refused : {0, -3}) {
        EXPECT_EQ(WhatOf<Oru::Wy::Core::Exception::PreCondition>([&] { model.SetItemsPerPage(refused); }, "none"),
                  "PreCondition value > 0 Number of items per page must be greater than 0");
    }
    // The refused values must leave both the size and the pages built with it as they were.
    EXPECT_EQ(model.ItemsPerPage(), 12);
    EXPECT_EQ(PageSizes(model), (std::vector<int>{12, 12, 1}));
    // Goes through the Qt property, as QML does, and must rebuild the pages at once: 25 rows at 10
    // give 10, 10 and 5.
    model.setProperty("itemsPerPage", 10);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PageSizes(model), (std::vector<int>{10, 10, 5}));
}

// Moves and layout changes that leave stale pages.
TEST_F(PaginatedListModelTest, MovesAndLayoutChangesRebuildThePages)
{
    UseRows(13);
    ModelSignalLog log{&model};
    // Moves the last row, r12, from the second page to the front. The row count stays 13, so a
    // model that watches only the count would miss it.
    source.moveRows({}, 12, 1, {}, 0);
    EXPECT_EQ(RowsOfPage(model, 0), 12);
    auto* first = qobject_cast<QAbstractItemModel*>(model.get(0));
    EXPECT_EQ(first->data(first->index(0, 0)).toString(), "r12");
    source.sort(0, ::Qt::DescendingOrder);
    // One rebuild is a reset that encloses the removal of both old pages and the insertion of both
    // new ones. The first six signals belong to the move, the last six to the sort.
    EXPECT_THAT(log.Texts(), ElementsAre("modelAboutToBeReset", "rowsAboutToBeRemoved 0 1", "rowsRemoved 0 1",
                                         "rowsAboutToBeInserted 0 1", "rowsInserted 0 1", "modelReset",
                                         "modelAboutToBeReset", "rowsAboutToBeRemoved 0 1", "rowsRemoved 0 1",
                                         "rowsAboutToBeInserted 0 1", "rowsInserted 0 1", "modelReset"));
}

// A previous source whose changes still rebuild the pages.
TEST_F(PaginatedListModelTest, PreviousSourceIsNoLongerFollowed)
{
    UseRows(13);
    QStringListModel other(Rows(30, "o"));
    int sourceChanges = 0;
    QObject::connect(&model, &PaginatedListModel::SourceChanged, [&] { ++sourceChanges; });
    // Set once through the property and once through the setter; the second call brings the same
    // source, so only one change is announced.
    model.setProperty("source", QVariant::fromValue<QAbstractItemModel*>(&other));
    model.SetSource(&other);
    EXPECT_EQ(sourceChanges, 1);
    EXPECT_EQ(model.count(), 3);

    ModelSignalLog log{&model};
    // Tries each kind of change on the old source: insertion, removal, move and the layout change
    // of a sort. None may reach the model's log.
    source.insertRows(0, 30);
    source.removeRows(0, 5);
    source.moveRows({}, 3, 1, {}, 0);
    source.sort(0);
    EXPECT_THAT(log.Texts(), IsEmpty());

    model.SetSource(nullptr);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.CurrentPageIndex(), -1);
}

// A view's choice of page during a rebuild taking effect, or the index not re-announced after.
TEST_F(PaginatedListModelTest, CurrentPageIsHeldDuringARebuildAndReannouncedAfter)
{
    UseRows(30);
    model.SetCurrentPageIndex(1);
    std::vector<int> announced;
    QObject::connect(&model, &PaginatedListModel::CurrentPageIndexChanged,
                     [&] { announced.push_back(model.CurrentPageIndex()); });
    // Plays a view that jumps to the first page when its model is reset; the model still counts
    // this as part of the rebuild and ignores it.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { model.SetCurrentPageIndex(0); });
    // 31 rows still make three pages, so page 1 stays valid. It is announced although it has not
    // changed, so that a view that jumped away finds its way back.
    source.insertRows(0, 1);
    EXPECT_EQ(model.CurrentPageIndex(), 1);
    EXPECT_THAT(announced, ElementsAre(1));

    // Outside a rebuild any index is taken, pages or not, until the next rebuild.
    model.SetCurrentPageIndex(7);
    // Repeating the index adds no second 7 to the announcements.
    model.SetCurrentPageIndex(7);
    EXPECT_THAT(announced, ElementsAre(1, 7));
    // Back at 30 rows there are three pages, so the rebuild pulls index 7 down to the last one, 2.
    source.removeRows(0, 1);
    EXPECT_EQ(model.CurrentPageIndex(), 2);
}

// The type missing from the QML module, or unusable over a list model source.
TEST(PaginatedListModelQmlTest, QmlCreatesItOverAListModel)
{
    using Oru::Testing::TextItem;
    using Oru::Testing::UidItem;
    // Must come before the component is compiled, or the import would not know PaginatedListModel.
    PaginatedListModel::RegisterToQml();
    Oru::Wy::Qt::Core::ListModel<TextItem> items;
    for (const auto& text : {"a", "b", "c", "d", "e"})
        items.Append(std::make_shared<TextItem>(text));
    // In the QML below, a text key such as "B" finds an item by the first constructor argument,
    // and a number such as 1 by its row.
    Oru::Wy::Qt::Core::ListModel<UidItem> uids([] { return std::shared_ptr<QObject>(); }, nullptr, {}, "uid");
    uids.Append(std::make_shared<UidItem>("A", "first"));
    uids.Append(std::make_shared<UidItem>("B", "second"));

    // Declared after both models, so the engine and the objects made from it are destroyed while
    // the models still exist.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("items", &items);
    engine.rootContext()->setContextProperty("uids", &uids);
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQml 2.15
import Oru.Wy.Qml 1.0
QtObject {
    property PaginatedListModel pages: PaginatedListModel {
        objectName: "pages"
        itemsPerPage: 2
        source: items
    }
    property int pageCount: pages.count
    property int rowsOfLastPage: pages.count > 0 ? pages.get(pages.count - 1).rowCount() : -1
    property int rowOfB: uids.indexOf("B")
    property string labelOfA: uids.get("A").label
    property string labelAtOne: uids.get(1).label
}
)",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The caller owns what create() returns.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();

    auto* pages = root->findChild<PaginatedListModel*>("pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(root->property("pages").value<QObject*>(), pages);
    EXPECT_EQ(pages->Source(), &items);
    EXPECT_EQ(pages->ItemsPerPage(), 2);
    EXPECT_EQ(root->property("pageCount").toInt(), 3);
    EXPECT_EQ(root->property("rowsOfLastPage").toInt(), 1);
    EXPECT_EQ(pages->CurrentPageIndex(), 0);

    // The sixth item fills the third page and the seventh opens a fourth. The QML property must
    // follow by its binding alone.
    items.Append(std::make_shared<TextItem>("f"));
    EXPECT_EQ(root->property("pageCount").toInt(), 3);
    items.Append(std::make_shared<TextItem>("g"));
    EXPECT_EQ(root->property("pageCount").toInt(), 4);

    EXPECT_EQ(root->property("rowOfB").toInt(), 1);
    EXPECT_EQ(root->property("labelOfA").toString(), "first");
    EXPECT_EQ(root->property("labelAtOne").toString(), "second");
}

} // namespace
