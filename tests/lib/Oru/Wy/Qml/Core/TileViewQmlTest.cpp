// The tab view's paging arrows, the paginated tile layout over a list model and the
// checkable tile, in a shown window.
#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include "support/QmlModuleTesting.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using Oru::Testing::ModuleWindowTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The items in the visual tree under `root` whose class name begins with `className`.
QList<QQuickItem*> ItemsOfClass(QQuickItem* root, const char* className)
{
    // Collects depth first, a parent before its children, and includes `root` itself when it
    // matches.
    QList<QQuickItem*> found;
    // The QML engine appends a generated suffix to the class name of a type written in QML, so an
    // exact comparison would miss it.
    if (QLatin1String(root->metaObject()->className()).startsWith(QLatin1String(className)))
        found << root;
    // Visual children, not QObject children: delegates made by a view are reached through its
    // content item.
    for (QQuickItem* child : root->childItems())
        found << ItemsOfClass(child, className);
    return found;
}

// The first match in the order above, which can be `root` itself, or nullptr when nothing matches.
QQuickItem* ChildOfClass(QQuickItem* root, const char* className)
{
    const QList<QQuickItem*> found = ItemsOfClass(root, className);
    return found.isEmpty() ? nullptr : found.first();
}

// Each test starts with a fresh view at tab 0. The list is kept beside the view because its
// contentX shows how far the tabs have scrolled, which currentIndex does not tell.
class TabViewTest : public ModuleWindowTest
{
protected:
    // 20 tabs of 78 pixels in 468: five fit beside the right arrow, four between both.
    void SetUp() override
    {
        // The base prepares what Show() works with, so it runs first.
        ModuleWindowTest::SetUp();
        ASSERT_TRUE(Show("TabView { objectName: \"tabs\"; width: 468; model: 20 }"));
        tabs = Find("tabs");
        ASSERT_NE(tabs, nullptr);
        list = ChildOfClass(tabs, "QQuickListView");
        ASSERT_NE(list, nullptr);
    }

    int Current() const { return tabs->property("currentIndex").toInt(); }

    // Clicks the arrow, which must be shown, and returns the new index.
    int ClickArrow(const char* name)
    {
        QQuickItem* arrow = Find(name);
        // EXPECT instead of ASSERT, because a fatal assertion can't be used in a function that
        // returns a value; hence the separate null check before the click.
        EXPECT_TRUE(arrow != nullptr && arrow->isVisible()) << name << " is not shown at " << Current();
        if (arrow != nullptr)
            Click(arrow);
        return Current();
    }

    // Both point into the shown window's item tree and are not owned here.
    QQuickItem* tabs = nullptr;
    QQuickItem* list = nullptr;
};

TEST_F(TabViewTest, ArrowsPageByTheVisibleTabs)
{
    EXPECT_EQ(tabs->property("count").toInt(), 20);
    EXPECT_EQ(Current(), 0);
    EXPECT_FALSE(Find("tabs.arrowLeft")->isVisible()) << "shown at the start";

    // From tab 0 with five tabs visible, the next page begins at 0 + 5.
    EXPECT_EQ(ClickArrow("tabs.arrowRight"), 5);
    // 5 * 78 = 390 pixels: the new current tab is also the first visible one, so no tab is skipped
    // or shown twice.
    EXPECT_DOUBLE_EQ(list->property("contentX").toReal(), 5 * 78.0) << "tab 5 is not at the left edge";
    EXPECT_TRUE(Find("tabs.arrowLeft")->isVisible());

    // Four fit now.
    EXPECT_EQ(ClickArrow("tabs.arrowRight"), 9);
    EXPECT_DOUBLE_EQ(list->property("contentX").toReal(), 9 * 78.0);

    // Selected from code, which scrolls nothing.
    tabs->setProperty("currentIndex", 17);
    // A step of four or five from 17 would give 21 or 22, beyond the last index, 19.
    EXPECT_EQ(ClickArrow("tabs.arrowRight"), 19) << "not clamped to the last tab";
    EXPECT_FALSE(Find("tabs.arrowRight")->isVisible()) << "shown at the end";

    tabs->setProperty("currentIndex", 2);
    // A step of four or five back from 2 would be negative.
    EXPECT_EQ(ClickArrow("tabs.arrowLeft"), 0) << "not clamped to the first tab";
    EXPECT_DOUBLE_EQ(list->property("contentX").toReal(), 0.0);
    EXPECT_THAT(engine.warnings, IsEmpty());
}

TEST_F(TabViewTest, TabsShowTheirPageNumbers)
{
    QStringList texts;
    for (QQuickItem* item : ItemsOfClass(tabs, "TabItem"))
        texts << item->property("text").toString();
    // All 20 tabs exist although at most five are in view; the texts below count from 1 while the
    // indices count from 0.
    ASSERT_EQ(texts.size(), 20);
    EXPECT_EQ(texts.first(), QStringLiteral("1"));
    EXPECT_TRUE(texts.contains(QStringLiteral("20")));
}

class TabGeometryTest : public ModuleWindowTest
{
};

// Tabs whose own height differs from the bar's content height sit off the bar: they stood
// 5.5 px high in a view of 43 (a tile layout's header), and the checked tab's background
// stopped above the bar's bottom edge. Each tab and its background cover the bar's height.
TEST_F(TabGeometryTest, TabsLineUpWithTheBar)
{
    // The properties are pasted into the TabView's body, so an empty text leaves the view at its
    // default height, and the height is what the view must then have.
    const struct
    {
        const char* name;
        const char* properties;
        qreal height;
    } cases[] = {
        {"the tool bar's own height", "", 56},
        {"a tile layout's header", "implicitHeight: 43", 43},
    };
    for (const auto& view : cases) {
        // Every case loads its own window content, so the items must be looked up again after each
        // Show().
        ASSERT_TRUE(Show(QByteArray("TabView { objectName: \"tabs\"; width: 468; model: 3; ") + view.properties + " }"));
        QQuickItem* tabs = Find("tabs");
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(view.height, tabs->height()) << view.name;
        QQuickItem* bar = ChildOfClass(tabs, "TabBar");
        ASSERT_NE(bar, nullptr);
        // The bar, the buttons and their backgrounds have different parents, so their rectangles
        // are compared in scene coordinates.
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        EXPECT_EQ(tabs->mapRectToScene(QRectF(0, 0, tabs->width(), tabs->height())).height(), barRect.height()) << view.name;
        const QList<QQuickItem*> buttons = ItemsOfClass(bar, "TabButton");
        ASSERT_EQ(buttons.size(), 3) << view.name;
        for (QQuickItem* button : buttons) {
            const QRectF rect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            EXPECT_EQ(barRect.top(), rect.top()) << view.name;
            EXPECT_EQ(barRect.bottom(), rect.bottom()) << view.name;
            EXPECT_EQ(78, rect.width()) << view.name;
            auto* background = button->property("background").value<QQuickItem*>();
            ASSERT_NE(background, nullptr);
            // Compares the whole rectangle, so a background of the right height that is shifted
            // also fails.
            EXPECT_EQ(rect, background->mapRectToScene(QRectF(0, 0, background->width(), background->height())))
                << view.name << ": the tab's background";
        }
        EXPECT_TRUE(buttons.first()->property("checked").toBool()) << view.name;
        EXPECT_THAT(engine.warnings, IsEmpty()) << view.name;
    }
}

// The model is filled from C++ and reaches the QML content under the name "items". Tests call
// Fill() before ShowTiles() to start with tiles, or after it to see the layout react.
class PaginatedTileLayoutTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Must be set before ShowTiles(), whose content resolves "items" while loading. The
        // context does not take ownership of the model.
        engine.engine->rootContext()->setContextProperty(QStringLiteral("items"), &items);
    }

    // Names count from item0 in every call, so a second call on the same model would repeat them.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<QObject>();
            item->setObjectName(QStringLiteral("item%1").arg(i));
            items.Append(item);
        }
    }

    bool ShowTiles()
    {
        // A page holds 3 * 4 = 12 tiles. Each tile takes its item's name, so a test can find it,
        // while the fillers share one name and are counted.
        if (!Show("PaginatedTileLayout { objectName: \"tiles\"; anchors.fill: parent; model: items; rows: 3; columns: 4\n"
                  "delegate: TileItem { objectName: \"tile.\" + viewModel.objectName }\n"
                  "fillerDelegate: TileItem { objectName: \"filler\" } }",
                  800, 600))
            return false;
        tiles = Find("tiles");
        return tiles != nullptr;
    }

    // Reads a property of the layout that holds one of its inner items; nullptr if it holds none.
    QQuickItem* Part(const char* alias) const { return tiles->property(alias).value<QQuickItem*>(); }
    int CurrentPage() const { return tiles->property("currentPage").toInt(); }
    // The layout lives in the test's thread, so the call runs directly and its effect can be read
    // on the next line.
    void Call(const char* method) const { QMetaObject::invokeMethod(tiles, method); }

    Oru::Wy::Qt::Core::ListModel<QObject> items;
    QQuickItem* tiles = nullptr;
};

// 13 items in 3 by 4: two pages, the second with one tile and eleven fillers.
TEST_F(PaginatedTileLayoutTest, ItemsFillPagesAndFillersCompleteTheLast)
{
    Fill(13);
    ASSERT_TRUE(ShowTiles());
    EXPECT_EQ(tiles->property("count").toInt(), 2);
    EXPECT_TRUE(Part("tabBar")->isVisible());
    EXPECT_EQ(Part("tabBar")->property("count").toInt(), 2);
    EXPECT_TRUE(Part("pageIndicator")->isVisible());
    EXPECT_EQ(Part("pageIndicator")->property("count").toInt(), 2);
    EXPECT_FALSE(Part("emptyState")->isVisible());
    // The first and the next page are loaded.
    for (int i = 0; i < 13; ++i)
        EXPECT_NE(Find(QStringLiteral("tile.item%1").arg(i)), nullptr) << i;
    // Two pages have 24 cells, and 24 - 13 = 11 remain for fillers.
    EXPECT_EQ(FindAll(QStringLiteral("filler")).size(), 11);
    QQuickItem* lastTile = Find("tile.item12");
    QQuickItem* firstTile = Find("tile.item0");
    ASSERT_TRUE(lastTile != nullptr && firstTile != nullptr);
    // Without the fillers a lone tile could stretch over the space of its whole row.
    EXPECT_EQ(lastTile->width(), firstTile->width()) << "the short page's grid is not full";
    EXPECT_THAT(engine.warnings, IsEmpty());
}

TEST_F(PaginatedTileLayoutTest, PagesMoveWithinTheirRange)
{
    Fill(13);
    ASSERT_TRUE(ShowTiles());
    Call("prevPage");
    EXPECT_EQ(CurrentPage(), 0) << "moved before the first page";
    Call("nextPage");
    EXPECT_EQ(CurrentPage(), 1);
    Call("nextPage");
    EXPECT_EQ(CurrentPage(), 1) << "moved past the last page";
    EXPECT_EQ(Part("pageIndicator")->property("currentIndex").toInt(), 1);
    Call("prevPage");
    EXPECT_EQ(CurrentPage(), 0);
    EXPECT_THAT(engine.warnings, IsEmpty());
}

// A tab, the page indicator and the page functions move the same current page.
TEST_F(PaginatedTileLayoutTest, TabsAndIndicatorFollowThePage)
{
    Fill(30);
    ASSERT_TRUE(ShowTiles());
    // 30 items need two full pages of 12 and a third with 6.
    EXPECT_EQ(tiles->property("count").toInt(), 3);
    QList<QQuickItem*> tabs = ItemsOfClass(Part("tabBar"), "TabButton");
    // Fatal, because the indices 1 and 2 are used below.
    ASSERT_EQ(tabs.size(), 3);
    Click(tabs.at(2));
    EXPECT_EQ(CurrentPage(), 2);
    EXPECT_EQ(Part("pageIndicator")->property("currentIndex").toInt(), 2);
    Call("prevPage");
    EXPECT_EQ(CurrentPage(), 1);
    // The page was changed by a function, not by a click, so the checked tab has to follow it.
    EXPECT_TRUE(tabs.at(1)->property("checked").toBool());
    EXPECT_EQ(Part("pageIndicator")->property("currentIndex").toInt(), 1);
    EXPECT_THAT(engine.warnings, IsEmpty());
}

TEST_F(PaginatedTileLayoutTest, EmptyModelShowsTheEmptyState)
{
    ASSERT_TRUE(ShowTiles());
    EXPECT_TRUE(Part("emptyState")->isVisible());
    EXPECT_FALSE(Part("tabBar")->isVisible());
    EXPECT_FALSE(Part("pageIndicator")->isVisible());
    EXPECT_EQ(tiles->property("count").toInt(), 0);
    // With no pages there is no next one; the call must not create a page or fillers.
    Call("nextPage");
    EXPECT_EQ(tiles->property("count").toInt(), 0);
    EXPECT_EQ(FindAll(QStringLiteral("filler")).size(), 0);

    // Items that arrive later replace the empty state.
    Fill(2);
    EXPECT_FALSE(Part("emptyState")->isVisible());
    EXPECT_TRUE(Part("tabBar")->isVisible());
    EXPECT_FALSE(Part("pageIndicator")->isVisible()) << "shown for a single page";
    EXPECT_NE(Find("tile.item1"), nullptr);
}

class TileItemTest : public ModuleWindowTest
{
};

// Every click of a checkable tile emits clicked(), flips checked, then emits toggled().
TEST_F(TileItemTest, CheckableTileTogglesAfterTheClick)
{
    // Each entry records the value of checked at the moment its signal arrives, so the list shows
    // both the order of the signals and when the state flips.
    ASSERT_TRUE(Show("property var events: []\n"
                     "TileItem { objectName: \"tile\"; width: 100; height: 100; checkable: true\n"
                     "onClicked: events.push('clicked ' + checked); onToggled: events.push('toggled ' + checked) }\n"
                     "TileItem { objectName: \"plain\"; x: 200; width: 100; height: 100 }"));
    QQuickItem* tile = Find("tile");
    Click(tile);
    EXPECT_TRUE(tile->property("checked").toBool());
    EXPECT_TRUE(tile->property("highlighted").toBool());
    Click(tile);
    EXPECT_FALSE(tile->property("checked").toBool());
    // The first click is reported while checked is still false, and toggled follows with true; the
    // second click runs the same way from true to false.
    EXPECT_EQ(window->property("events").toStringList(),
              (QStringList{QStringLiteral("clicked false"), QStringLiteral("toggled true"), QStringLiteral("clicked true"),
                           QStringLiteral("toggled false")}));

    QQuickItem* plain = Find("plain");
    // The string form looks the signals up by name at run time, so no C++ class for the tile is
    // needed.
    QSignalSpy clicked(plain, SIGNAL(clicked()));
    QSignalSpy toggled(plain, SIGNAL(toggled()));
    Click(plain);
    EXPECT_EQ(clicked.count(), 1);
    // The tile's default is not checkable: it still reports the click, but its state stays as it
    // was.
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(plain->property("checked").toBool()) << "a tile that is not checkable was checked";
    EXPECT_THAT(engine.warnings, IsEmpty());
}

} // namespace
