// The menu's window over the real view models in the real QML engine: its size at each
// scale, the title, page view and dots following the current page, the test-driver notice,
// the tiles' labels, a click and the arrow keys.
#include "Sources/Application.h"
#include "Sources/ApplicationOptions.h"
#include "Sources/ToolsFactories.h"
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ToolsCategoryViewModel.h"
#include "Sources/ViewModels/TopBarViewModel.h"

#include "Oru/Themes/Qml/Wyn/Palette.h"
#include "Oru/Wy/Qml/Core/Fonts.h"
#include "Oru/Wy/Qml/Core/StaticLibInitializer.h"

#include "support/QmlModuleTesting.h"
#include "support/QmlTesting.h"
#include "support/QmlTheme.h"
#include "support/RecordingProcessFactory.h"
#include "support/TemporaryFolder.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using Oru::Testing::FindItems;
using Oru::Testing::GrabWindow;
using Oru::Testing::RecordingEngine;

namespace {

// The window as the shell loads it, on the HDMI output (windowed), without the USB keys.
class MaintenanceWindowTest : public ::testing::Test
{
protected:
    // The order matters: the output variable is set before the options are built, the QML types
    // and resources are registered before Load reads main.qml, and the context objects exist
    // before the engine is given their names. A test calls Load itself, so it can still change the
    // view models first.
    void SetUp() override
    {
        // getenv gives null for an unset variable and a pointer for an empty one; only a set one
        // is kept, so that TearDown can tell the two apart.
        if (const char* output = std::getenv("QT_QPA_EGLFS_FB"))
            _previousOutput = output;
        qputenv("QT_QPA_EGLFS_FB", "/dev/fb2");
        Oru::Testing::UseIconsAndTheme();
        Oru::Wy::Qml::Core::StaticLibInitializer::Initialize();
        Oru::Wy::Qml::Core::Fonts::Register();
        Oru::DevireController::Tool::InitializeQmlResources();
        Oru::Maintenance::Presentation::ApplicationOptionsViewModel::RegisterType();
        Oru::DevireController::Tool::TopBarViewModel::RegisterType();
        // The hook is set before the factory goes to ApplicationOptions and AddMenuPages, so each
        // fake process prepared from here on answers Execute with 1 and no real program is run
        // through it.
        processes.prepare = [](Oru::Testing::FakeProcess& process) {
            process.onExecute = [](const QString&, const QStringList&) { return 1; };
        };
        options = std::make_unique<ApplicationOptions>(processes, nullptr);
        viewModel = std::make_unique<Oru::Maintenance::Presentation::ApplicationOptionsViewModel>(*options, nullptr);
        tools = std::make_unique<ToolsCategoryViewModel>(QStringLiteral("Tools"), nullptr);
        // Fills tools with the four pages that the tests count. The two folders lie under "none",
        // which this fixture does not create, so the tiles find no files there.
        AddMenuPages(*tools, *viewModel, nullptr, nullptr, "U000000", processes,
                     QString::fromStdString((folder.Path() / "none").string() + "/"),
                     QString::fromStdString((folder.Path() / "none").string() + "/"));
        topBar = std::make_unique<Oru::DevireController::Tool::TopBarViewModel>(QStringLiteral("Maintenance"),
                                                                                QString(), nullptr);
        // These names are what the QML reads, so they must be set before main.qml is created. The
        // engine does not own the objects; the fixture's unique_ptr members do.
        QQmlContext* context = engine.engine->rootContext();
        context->setContextProperty(QStringLiteral("options"), viewModel.get());
        context->setContextProperty(QStringLiteral("tools"), tools.get());
        context->setContextProperty(QStringLiteral("_topBar"), topBar.get());
    }

    // Undoes SetUp in an order that keeps the QML's data alive: first the window, then the
    // environment; the view models and the engine follow when the fixture's members are destroyed.
    void TearDown() override
    {
        // The window's bindings read the context objects, so it goes while they and the engine
        // still exist.
        _window.reset();
        // A variable that was not set before is removed, not left behind as an empty string, so
        // later tests in this process see the environment they would have seen without this one.
        if (_previousOutput)
            qputenv("QT_QPA_EGLFS_FB", _previousOutput->c_str());
        else
            qunsetenv("QT_QPA_EGLFS_FB");
    }

    // Loads qrc:/qml/main.qml as the shell does; null (and a failure) when it does not load.
    QQuickWindow* Load()
    {
        // The component may be local: the object it creates outlives it and belongs to the caller,
        // here _window.
        QQmlComponent component(engine.engine.get(), QUrl(QStringLiteral("qrc:/qml/main.qml")));
        // create() is called only on a component that is ready. A component with errors and a root
        // object that is no window both end as a null window below, because qobject_cast passes
        // null through.
        _window.reset(component.isReady() ? component.create() : nullptr);
        auto* window = qobject_cast<QQuickWindow*>(_window.get());
        if (window == nullptr) {
            // A fatal assertion cannot be used in a function that returns a value, so the failure
            // is only recorded here; each caller must stop on null with its own ASSERT_NE.
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // Waiting runs the event loop until the window is shown; a timeout is recorded as a
        // failure, but the window is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    // The first match below the window's content item, or null when there is none. With several
    // matches, as with tiles or grids, the loops over FindItems are used instead.
    QQuickItem* Find(QQuickWindow* window, const char* name) const
    {
        const QList<QQuickItem*> found = FindItems(window->contentItem(), QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    }

    // The tile of that name on a loaded page.
    QQuickItem* Tile(QQuickWindow* window, const QString& name) const
    {
        // Pages that are not loaded have no tiles, so a tile there gives null until its page is
        // the current one or a neighbour. Tests therefore change the page and wait before they
        // ask.
        for (QQuickItem* tile : FindItems(window->contentItem(), QStringLiteral("toolTile"))) {
            if (tile->property("text").toString() == name)
                return tile;
        }
        return nullptr;
    }

    // Searches below one tile only, since each tile has parts of the same names. The result is
    // null when the part is missing, and the tests use it unchecked, so a hidden part must still
    // exist.
    static QQuickItem* Part(QQuickItem* tile, const char* name)
    {
        const QList<QQuickItem*> found = FindItems(tile, QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    }

    static void Click(QQuickWindow* window, QQuickItem* item)
    {
        // mapToScene applies the transformations of the item's parents, so the middle is given in
        // window coordinates, as mouseClick expects, also for a magnified layout.
        const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, middle);
    }

    // Members are destroyed in reverse order: the engine before the view models it refers to, and
    // viewModel before options, from which it is built. Keep that order when adding one.
    Oru::Testing::TemporaryFolder folder{"oru-menu-window"};
    Oru::Testing::RecordingProcessFactory processes;
    std::unique_ptr<ApplicationOptions> options;
    std::unique_ptr<Oru::Maintenance::Presentation::ApplicationOptionsViewModel> viewModel;
    std::unique_ptr<ToolsCategoryViewModel> tools;
    std::unique_ptr<Oru::DevireController::Tool::TopBarViewModel> topBar;
    RecordingEngine engine;

private:
    // Empty when the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> _previousOutput;
    std::unique_ptr<QObject> _window;
};

// The window loads without a QML warning; it is 800 × 480 times the scale, at least 400 × 240,
// and lays its content out at 800 × 480 whatever the scale.
TEST_F(MaintenanceWindowTest, SizeFollowsTheScale)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(engine.warnings.isEmpty()) << engine.warnings.join("\n").toStdString();
    EXPECT_EQ(window->objectName(), QStringLiteral("maintenanceWindow"));
    EXPECT_EQ(window->width(), 800);
    EXPECT_EQ(window->height(), 480);
    EXPECT_EQ(window->minimumWidth(), 400);
    EXPECT_EQ(window->minimumHeight(), 240);
    EXPECT_FALSE(window->flags() & Qt::FramelessWindowHint) << "windowed on HDMI";

    // The sizes are cut to whole pixels, not rounded: 480 × 2.22 = 1065.6 gives a height of 1065.
    // The minimum size below does not grow with the scale.
    viewModel->SetScale(2.22);
    EXPECT_EQ(window->width(), static_cast<int>(800 * 2.22));
    EXPECT_EQ(window->height(), static_cast<int>(480 * 2.22));
    EXPECT_EQ(window->minimumWidth(), 400);
    EXPECT_EQ(window->minimumHeight(), 240);
    QQuickItem* layout = Find(window, "menuLayout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->width(), 800);
    EXPECT_EQ(layout->height(), 480);
    QQuickItem* indicator = Find(window, "pageIndicator");
    ASSERT_NE(indicator, nullptr);
    // The indicator's lower right corner in window coordinates. The limit is 1065.6 × 0.9 =
    // 959.04, which a layout left at its unscaled height of 480 could not reach.
    const QPointF corner = indicator->mapToScene(QPointF(indicator->width(), indicator->height()));
    EXPECT_GT(corner.y(), 480 * 2.22 * 0.9) << "the dots stay at the bottom of the magnified layout";
    EXPECT_TRUE(engine.warnings.isEmpty()) << engine.warnings.join("\n").toStdString();
}

// The title, the page view and the dots follow tools.currentIndex; the view reports its own changes back.
TEST_F(MaintenanceWindowTest, CurrentPageIsSharedThreeWays)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    QQuickItem* title = Find(window, "topBarTitle");
    QQuickItem* pageView = Find(window, "pageView");
    QQuickItem* indicator = Find(window, "pageIndicator");
    ASSERT_TRUE(title && pageView && indicator);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Validation"));
    EXPECT_EQ(pageView->property("count").toInt(), 4);
    EXPECT_EQ(indicator->property("count").toInt(), 4);

    // The page is chosen by name here, in lower case although its title reads "Logging"; it is the
    // third page, so the index is 2.
    tools->SetCurrent(QStringLiteral("logging"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Logging"));
    EXPECT_EQ(pageView->property("currentIndex").toInt(), 2);
    EXPECT_EQ(indicator->property("currentIndex").toInt(), 2);

    // Now the change starts in the view, as a swipe would cause it: it must reach tools first, and
    // the title and dots then follow from there.
    QMetaObject::invokeMethod(pageView, "setCurrentIndex", Q_ARG(int, 1));
    EXPECT_EQ(tools->GetCurrentIndex(), 1);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Maintenance"));
    EXPECT_EQ(indicator->property("currentIndex").toInt(), 1);

    // Driving the view from tools again would fail if its own change had replaced the binding on
    // currentIndex.
    tools->setCurrentIndex(3);
    EXPECT_EQ(pageView->property("currentIndex").toInt(), 3) << "the binding survives the view's own change";

    // An index with no page leaves the title at the top bar's.
    tools->setCurrentIndex(9);
    // The same word is also the title of page 1, but here it comes from topBar, which SetUp made
    // with it; the page before this step was 3.
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Maintenance"));
}

// Only the current page and its neighbours have a grid of tiles.
TEST_F(MaintenanceWindowTest, ThreePagesAtMostAreLoaded)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    // Page 0 has a neighbour on one side only, so pages 0 and 1 are loaded. At index 1 the pages
    // 0, 1 and 2 are, which makes three.
    EXPECT_EQ(FindItems(window->contentItem(), QStringLiteral("pageGrid")).size(), 2);
    tools->setCurrentIndex(1);
    // Gives the event loop time to load the new neighbour's page before the grids are counted.
    QTest::qWait(50);
    EXPECT_EQ(FindItems(window->contentItem(), QStringLiteral("pageGrid")).size(), 3);
    EXPECT_NE(Tile(window, QStringLiteral("Restart")), nullptr);
    EXPECT_NE(Tile(window, QStringLiteral("Clean logs")), nullptr);
}

// The notice shows while the test driver is on.
TEST_F(MaintenanceWindowTest, NoticeFollowsTheTestDriver)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    QQuickItem* notice = Find(window, "testDriverNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    // The text is there while the notice is hidden; only its visibility depends on the option.
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("TEST DRIVER\nKEYS DISABLED"));
    viewModel->SetTestDriver(true);
    EXPECT_TRUE(notice->isVisible());
    viewModel->SetTestDriver(false);
    EXPECT_FALSE(notice->isVisible());
}

// A tile shows its glyph and name; an empty status no label, icon 0 no glyph in its 14-unit column.
TEST_F(MaintenanceWindowTest, TileParts)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    tools->setCurrentIndex(1);
    QTest::qWait(50);

    QQuickItem* touch = Tile(window, QStringLiteral("Touchscreen"));
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->width(), 160);
    EXPECT_EQ(touch->height(), 32);
    EXPECT_EQ(Part(touch, "toolIcon")->property("text").toString(), QString(QChar(0xF0A6)));
    EXPECT_EQ(Part(touch, "toolLabel")->property("text").toString(), QStringLiteral("Touchscreen"));
    // The label exists but is hidden, so Part finds it and isVisible can be asked.
    EXPECT_FALSE(Part(touch, "toolStatus")->isVisible());

    QQuickItem* backLight = Tile(window, QStringLiteral("Tft back light"));
    ASSERT_NE(backLight, nullptr);
    EXPECT_TRUE(Part(backLight, "toolStatus")->isVisible());
    // Nothing has run this tile yet, so this is the status it starts with.
    EXPECT_EQ(Part(backLight, "toolStatus")->property("text").toString(), QStringLiteral("8"));

    QQuickItem* packshots = Tile(window, QStringLiteral("Packshots"));
    ASSERT_NE(packshots, nullptr);
    QQuickItem* glyph = Part(packshots, "toolIcon");
    EXPECT_EQ(glyph->property("text").toString(), QString());
    // The column keeps its width without a glyph, so the tile's name does not move to the left.
    EXPECT_EQ(glyph->width(), 14);
}

// A click runs the tile: the test-driver toggle turns the option on, shows ON and the notice.
TEST_F(MaintenanceWindowTest, ClickRunsTheTile)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    tools->SetCurrent(QStringLiteral("debugging"));
    // Click takes the tile's position at the moment of the call, so the page change must have come
    // to rest; a tile still moving could be missed.
    QTest::qWait(400);
    QQuickItem* toggle = Tile(window, QStringLiteral("Test Driver"));
    ASSERT_NE(toggle, nullptr);
    Click(window, toggle);
    // Asked of options, not of the view model, to show that the click went all the way through to
    // the option itself.
    EXPECT_TRUE(options->IsTestDriver());
    EXPECT_EQ(Part(toggle, "toolStatus")->property("text").toString(), QStringLiteral("ON"));
    EXPECT_EQ(Part(toggle, "toolIcon")->property("text").toString(), QString(QChar(0xF205)));
    EXPECT_TRUE(Find(window, "testDriverNotice")->isVisible());
}

// The top bar's background is the theme's dark grey; the arrow keys move the grid's current cell.
TEST_F(MaintenanceWindowTest, DrawnBarAndArrowKeys)
{
    QQuickWindow* window = Load();
    ASSERT_NE(window, nullptr);
    const QImage image = GrabWindow(window);
    ASSERT_FALSE(image.isNull());
    // QImage::pixel gives a plain RGB value, and QColor makes an opaque colour of it, so the
    // theme's colour must be opaque too for the two to be equal.
    EXPECT_EQ(QColor(image.pixel(8, 24)), Oru::Themes::Qml::Wyn::Palette::instance()->grayDark());

    // Activation is only a request to the window system, so the test waits for it before sending
    // keys that depend on the focus.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QQuickItem* grid = nullptr;
    // Up to three grids are loaded at once; the one whose model is the current page is the one
    // that should take the keys.
    for (QQuickItem* candidate : FindItems(window->contentItem(), QStringLiteral("pageGrid"))) {
        if (candidate->property("model").value<QObject*>() == tools->GetCurrentItem())
            grid = candidate;
    }
    ASSERT_NE(grid, nullptr);
    grid->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Down);
    // Counted from cell 0, one key moves by 1 and the other by a whole line of 4, so 1 + 4 = 5
    // shows that both were handled.
    EXPECT_EQ(grid->property("currentIndex").toInt(), 5);
}

} // namespace
