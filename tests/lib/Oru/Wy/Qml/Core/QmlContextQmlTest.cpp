// The root QML context, the once-only resource registration, the fonts and the component
// module's types, in the real QML engine.
#include "Oru/Wy/Qml/Core/Fonts.h"
#include "Oru/Wy/Qml/Core/PaginatedListModel.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"
#include "Oru/Wy/Qt/Core/Initialization/SplashScreenViewModel.h"

#include "support/QmlTesting.h"
#include "support/QmlTheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Oru::Testing::RecordingEngine;
using Oru::Wy::Qml::Core::Fonts;
using Oru::Wy::Qml::Core::PaginatedListModel;
using Oru::Wy::Qml::Core::QmlContext;
using ::testing::IsEmpty;

// The resource collections' generated functions, which Q_INIT_RESOURCE and
// Q_CLEANUP_RESOURCE call.
int qCleanupResources_oru_wy_core_fonts();
// Declared outside the namespace below: in there it would name a different function, which the
// linker could not find.
int qCleanupResources_oru_wy_core_qml_imports();

namespace {

const QString FontFile = QStringLiteral(":/fonts/DINOT.otf");
const QString BlackFontFile = QStringLiteral(":/fonts/DINOT-Black.otf");
// The engine reads a module's qmldir file to learn its types, so this file stands for the whole
// QML import collection.
const QString ModuleFile = QStringLiteral(":/qt-project.org/imports/Oru/Wy/Qml/qmldir");

bool ResourcesRegistered()
{
    return QFile::exists(FontFile) && QFile::exists(BlackFontFile) && QFile::exists(ModuleFile);
}

// Not the negation of ResourcesRegistered(): if only some of the files exist, both functions
// return false, so a partial registration passes neither check.
bool NoResourceRegistered()
{
    return !QFile::exists(FontFile) && !QFile::exists(BlackFontFile) && !QFile::exists(ModuleFile);
}

// Takes back the registration that the collections' static initialisers make at start-up,
// so that only the library's own registration brings them back.
void UnregisterResources()
{
    qCleanupResources_oru_wy_core_fonts();
    qCleanupResources_oru_wy_core_qml_imports();
}

// Runs in a process of its own (started by the next test): the registration happens once
// per process, so its first use cannot be seen in a process where other tests ran.
TEST(QmlContextFirstUseTest, DISABLED_RegistersTheResourcesOnceOnTheFirstNonNullContext)
{
    QQmlEngine first;
    QQmlEngine second;
    // The contexts are declared after their engines and so are destroyed before them.
    QQmlContext a(first.rootContext());
    QQmlContext b(second.rootContext());
    EXPECT_EQ(QmlContext::Get(), nullptr);
    UnregisterResources();
    // The later checks mean something only if the files are really gone at this point.
    ASSERT_TRUE(NoResourceRegistered());

    // A null context must not use up the single registration, which the next Set() still has to
    // make.
    QmlContext::Set(nullptr);
    EXPECT_TRUE(NoResourceRegistered()) << "a null context registered the resources";
    EXPECT_EQ(QmlContext::Get(), nullptr);

    QmlContext::Set(&a);
    EXPECT_TRUE(ResourcesRegistered());
    EXPECT_EQ(QmlContext::Get(), &a);

    // From here on a second registration would show.
    UnregisterResources();
    // Tries another context, then null, then the first one again, since each of these could
    // wrongly restart the registration.
    QmlContext::Set(&b);
    EXPECT_EQ(QmlContext::Get(), &b);
    QmlContext::Set(nullptr);
    EXPECT_EQ(QmlContext::Get(), nullptr);
    QmlContext::Set(&a);
    EXPECT_EQ(QmlContext::Get(), &a);
    EXPECT_TRUE(NoResourceRegistered()) << "the resources were registered twice";
    QmlContext::Set(nullptr);
}

TEST(QmlContextTest, FirstUseInAFreshProcess)
{
    QProcess probe;
    // Merges the error output into the standard output, so that a failure below prints all the
    // child process wrote.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same executable again. Both arguments are needed: the filter picks the test, but a
    // DISABLED_ test is skipped unless disabled tests are asked for.
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=QmlContextFirstUseTest.DISABLED_*")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(probe.readAll());
    // A crash shows in the exit status, a failed expectation in the exit code.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    // A filter that matches nothing can also end with exit code 0, so the output must confirm that
    // one test ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The context is not owned: once the engine has destroyed it, Get() is null, not dangling.
TEST(QmlContextTest, GetIsNullOnceTheEngineIsGone)
{
    {
        // The inner block ends the engine's life, and its root context goes with it.
        QQmlEngine engine;
        QmlContext::Set(engine.rootContext());
        EXPECT_EQ(QmlContext::Get(), engine.rootContext());
    }
    EXPECT_EQ(QmlContext::Get(), nullptr);
    // A view model made now publishes itself nowhere.
    Oru::Wy::Qt::Core::SplashScreenViewModel viewModel;
    EXPECT_TRUE(viewModel.isVisible());
}

TEST(QmlContextTest, FontsRegisterTheBlackFamily)
{
    QQmlEngine engine;
    // The first non-null context in a process registers the font files, so one is set before
    // Fonts::Register().
    QmlContext::Set(engine.rootContext());
    Fonts::Register();
    const QStringList families = QFontDatabase().families();
    EXPECT_TRUE(families.contains(QStringLiteral("DINOT"))) << families.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("DINOT-Black"))) << families.join(QStringLiteral(", ")).toStdString();
    QFont font(QStringLiteral("DINOT-Black"));
    // QFontInfo reports the font really in use, so a silent fallback to another family would show
    // here.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DINOT-Black"));
    QmlContext::Set(nullptr);
}

// One type of the module with a small use of it. The QML declares a bool property "checked" whose
// binding tests something about the type, and the test reads only that property.
struct ModuleTypeCase
{
    const char* type;
    // QML that uses the type inside an Item, or a script expression for the script libraries.
    const char* qml;
};

// Lets GoogleTest print the type's name for a failed case in place of the struct's raw bytes.
void PrintTo(const ModuleTypeCase& value, std::ostream* out)
{
    *out << value.type;
}

class ModuleTypesTest : public ::testing::TestWithParam<ModuleTypeCase>
{
protected:
    void SetUp() override
    {
        // Theme, C++ type and context are all in place before a test creates its first QML object.
        Oru::Testing::UseIconsAndTheme();
        PaginatedListModel::RegisterToQml();
        QmlContext::Set(engine.engine->rootContext());
    }
    // Runs before the fixture's members are destroyed, so the context is cleared while its engine
    // still exists.
    void TearDown() override { QmlContext::Set(nullptr); }

    RecordingEngine engine;
};

// Every type of the module's table is made from "import Oru.Wy.Qml 1.0" without errors.
TEST_P(ModuleTypesTest, TypeIsMadeFromTheModule)
{
    // Made after SetUp() has set the context, where a view model can publish itself, and declared
    // before the object, so it outlives the QML made below.
    Oru::Wy::Qt::Core::SplashScreenViewModel splash;
    splash.Close();
    std::unique_ptr<QObject> object = engine.Create(QByteArray("import QtQuick 2.12\nimport Oru.Wy.Qml 1.0\n")
                                                    + "Item {\n" + GetParam().qml + "\n}");
    ASSERT_NE(object, nullptr) << engine.errors.join(QStringLiteral("\n")).toStdString();
    EXPECT_THAT(engine.warnings, IsEmpty());
    // A binding that fails leaves the property false, so this also catches expressions that could
    // not be evaluated.
    EXPECT_TRUE(object->property("checked").toBool());
}

// The type's name ends the test's name. The TabItem case needs a Loader around it to supply "tab"
// and "tabIndex"; index 2 must show as "3", since the label counts from 1.
INSTANTIATE_TEST_SUITE_P(
    , ModuleTypesTest,
    ::testing::Values(
        ModuleTypeCase{"ApplicationLabel", "property bool checked: child.text === 'NAME'\nApplicationLabel { id: child }"},
        ModuleTypeCase{"ApplicationLogo", "property bool checked: child.text === 'NAME'\nApplicationLogo { id: child }"},
        ModuleTypeCase{"ButtonsGroup", "property bool checked: child.currentIndex === 0\nButtonsGroup { id: child }"},
        ModuleTypeCase{"ButtonsGroupItem", "property bool checked: child.checkable\nButtonsGroupItem { id: child }"},
        ModuleTypeCase{"EnumButtonsGroup", "property bool checked: child.items.length === 0\nEnumButtonsGroup { id: child }"},
        ModuleTypeCase{"EmptyState", "property bool checked: child.title === ''\nEmptyState { id: child }"},
        ModuleTypeCase{"FocusMouseArea", "property bool checked: child.propagateComposedEvents\nFocusMouseArea { id: child }"},
        ModuleTypeCase{"NakedNumericPad", "property bool checked: child.implicitWidth === 240\nNakedNumericPad { id: child }"},
        ModuleTypeCase{"NumericPad", "property bool checked: child.implicitWidth === 265\nNumericPad { id: child }"},
        ModuleTypeCase{"NumericPadButton", "property bool checked: child.implicitHeight === 42\nNumericPadButton { id: child }"},
        ModuleTypeCase{"ObjectNameGenerator", "property bool checked: typeof ObjectNameGenerator.generate === 'function'"},
        ModuleTypeCase{"SplashScreen", "property bool checked: child.width === 658\nSplashScreen { id: child }"},
        ModuleTypeCase{"StringExtensions", "property bool checked: typeof StringExtensions.toCamelCase === 'function'"},
        ModuleTypeCase{"SwitchWithLabel", "property bool checked: !child.checked\nSwitchWithLabel { id: child }"},
        ModuleTypeCase{"TabItem", "property bool checked: child.item.text === '3'\n"
                                  "Loader { id: child; property var tab: Item { property font font }\n"
                                  "property int tabIndex: 2; sourceComponent: TabItem {} }"},
        ModuleTypeCase{"TabView", "property bool checked: child.tabWidth === 78\nTabView { id: child }"},
        ModuleTypeCase{"PaginatedTileLayout", "property bool checked: child.count === 0\nPaginatedTileLayout { id: child }"},
        ModuleTypeCase{"TileItem", "property bool checked: !child.checked\nTileItem { id: child }"},
        ModuleTypeCase{"TileLayout", "property bool checked: child.columns === 2\nTileLayout { id: child; columns: 2 }"}),
    [](const ::testing::TestParamInfo<ModuleTypeCase>& info) { return std::string(info.param.type); });

// The module's logo is the image that ApplicationLogo shows.
TEST_F(ModuleTypesTest, ApplicationLogoShowsTheLogoImage)
{
    // Uses the parameterised fixture through TEST_F, only for its set-up; there is no parameter,
    // so GetParam() must not be called here.
    std::unique_ptr<QObject> object = engine.Create("import QtQuick 2.12\nimport Oru.Wy.Qml 1.0\nApplicationLogo {}");
    ASSERT_NE(object, nullptr) << engine.errors.join(QStringLiteral("\n")).toStdString();
    QObject* image = nullptr;
    // Compares class names because QQuickImage is not part of Qt's public headers and so cannot be
    // named in a cast.
    for (QQuickItem* item : object->findChildren<QQuickItem*>())
        if (QLatin1String(item->metaObject()->className()) == QLatin1String("QQuickImage"))
            image = item;
    ASSERT_NE(image, nullptr);
    // 1 is Image.Ready; a wrong path would give the error status while the item itself still
    // existed.
    EXPECT_EQ(image->property("status").toInt(), 1) << "the image did not load";
    EXPECT_GT(image->property("implicitWidth").toReal(), 0);
    EXPECT_EQ(object->objectName(), QStringLiteral("appLogo"));
}

} // namespace
