// The launcher's QML set-up in the real QML engine: its type, the registrations it makes for
// the views, the application view model from QML and the engine wrapper.
#include "Oru/Quellan/Presentation/QmlApplicationEngine.h"
#include "Oru/Quellan/Presentation/QmlTypeRegistrar.h"
#include "Oru/Quellan/Presentation/QmlTypes.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ApplicationViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IpAddressViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "support/FakeApplicationOptions.h"
#include "support/QmlTesting.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QMetaType>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>

#include <fstream>
#include <functional>
#include <string>

namespace {

using Oru::Quellan::Presentation::ApplicationViewModel;
using Oru::Quellan::Presentation::IpAddressViewModel;
using Oru::Quellan::Presentation::QmlApplicationEngine;
using Oru::Quellan::Presentation::QmlTypeRegistrar;
using Oru::Quellan::Presentation::QmlTypes;
using Oru::Testing::FakeApplicationOptions;
using Oru::Testing::RecordingEngine;

QString Errors(const RecordingEngine& engine)
{
    return engine.errors.join(QStringLiteral("\n"));
}

// Catches a type that only a registration by the program (or the test) would bring: the
// library's own start-up routine must have registered it before this test ran.
TEST(QuellanQmlModuleTest, IpAddressViewModelIsCreatableWithoutRegistration)
{
    RecordingEngine engine;
    const std::unique_ptr<QObject> object =
        engine.Create("import Oru.Quellan 1.0\nIpAddressViewModel { value: \"10.1.2.3\" }");
    ASSERT_NE(nullptr, object) << Errors(engine).toStdString();
    auto* model = qobject_cast<IpAddressViewModel*>(object.get());
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(QStringLiteral("10.1.2.3"), model->ToString());
    EXPECT_EQ(nullptr, model->parent());
    EXPECT_EQ(4, model->rowCount());
}

class QmlTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QmlTypes::Register();
        QmlTypeRegistrar::Register();
    }
};

// Catches a missing meta type, or a second registration that breaks the icon singletons, the
// theme or the fonts.
TEST_F(QmlTypesTest, RegistersMetaTypesFontsIconsAndThemeTwiceOver)
{
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("std::function<void()>"));
    EXPECT_NE(QMetaType::UnknownType, QMetaType::type("std::string"));

    const QStringList families = QFontDatabase().families();
    EXPECT_TRUE(families.contains(QStringLiteral("DINOT-Black"))) << families.join(", ").toStdString();
    EXPECT_EQ(QStringLiteral("DINOT-Black"), QFontInfo(QFont(QStringLiteral("DINOT-Black"))).family());

    RecordingEngine engine;
    const std::unique_ptr<QObject> object = engine.Create(
        "import QtQuick 2.12\nimport QtQuick.Controls 2.12\nimport Oru.Icons 1.0\nimport Oru.Themes.Wyn 2.12\n"
        "Item {\n"
        "  property string awesome: FontAwesome.fontFamily\n"
        "  property string icons: Icons.fontFamily\n"
        "  property int help: Icons.Help\n"
        "  property color danger: Palette.danger\n"
        "  property int large: Typography.large\n"
        "  property color accent: Wyn.accent\n"
        "  Button { objectName: \"button\"; flat2: true }\n"
        "}");
    ASSERT_NE(nullptr, object) << Errors(engine).toStdString();
    EXPECT_FALSE(object->property("awesome").toString().isEmpty());
    EXPECT_FALSE(object->property("icons").toString().isEmpty());
    EXPECT_EQ(0x4f, object->property("help").toInt());
    EXPECT_EQ(QColor("#e53935"), object->property("danger").value<QColor>());
    EXPECT_EQ(16, object->property("large").toInt());
    EXPECT_TRUE(object->property("accent").value<QColor>().isValid());
    EXPECT_NE(nullptr, Oru::Testing::FindChild(object.get(), "button"));
    EXPECT_TRUE(engine.warnings.isEmpty()) << engine.warnings.join("\n").toStdString();
}

// Catches a test-driver write from QML that reaches the options although they hold the
// value, or one that does not signal a change.
TEST_F(QmlTypesTest, ApplicationViewModelWrittenFromQml)
{
    RecordingEngine engine;
    Oru::Wy::Qml::Core::QmlContext::Set(engine.engine->rootContext());
    FakeApplicationOptions options;
    options.scale = 2;
    ApplicationViewModel model(options);
    int changes = 0;
    QObject::connect(&model, &ApplicationViewModel::testDriverChanged, [&] { ++changes; });
    const std::unique_ptr<QObject> object = engine.Create(
        "import QtQml 2.12\n"
        "QtObject {\n"
        "  property real scale: applicationViewModel.scale\n"
        "  property bool driver: applicationViewModel.isTestDriver\n"
        "  function write(value) { applicationViewModel.isTestDriver = value }\n"
        "}");
    Oru::Wy::Qml::Core::QmlContext::Set(nullptr);
    ASSERT_NE(nullptr, object) << Errors(engine).toStdString();
    EXPECT_DOUBLE_EQ(2.0, object->property("scale").toDouble());

    QMetaObject::invokeMethod(object.get(), "write", Q_ARG(QVariant, false));
    EXPECT_EQ(0, options.sets);
    EXPECT_EQ(0, changes);
    QMetaObject::invokeMethod(object.get(), "write", Q_ARG(QVariant, true));
    EXPECT_EQ(1, options.sets);
    EXPECT_EQ(1, changes);
    EXPECT_TRUE(object->property("driver").toBool());
}

// Catches an own engine that outlives the wrapper, a wrapped engine that the wrapper
// destroys, or calls that do not reach the engine's root context.
TEST(QmlApplicationEngineTest, OwnsItsOwnEngineAndNotAWrappedOne)
{
    QPointer<QQmlApplicationEngine> own;
    {
        QmlApplicationEngine wrapper;
        own = wrapper.findChild<QQmlApplicationEngine*>();
        ASSERT_FALSE(own.isNull());
        wrapper.setContextProperty("answer", QVariant(42));
        EXPECT_EQ(42, own->rootContext()->contextProperty("answer").toInt());
    }
    EXPECT_TRUE(own.isNull());

    Oru::Testing::TemporaryFolder folder("quellan-engine");
    std::ofstream(folder.Path() / "Main.qml") << "import QtQml 2.12\nQtObject { objectName: \"main\"; "
                                                 "property string name: shown.objectName }\n";
    // Outlives the engine, whose binding reads it.
    QObject shown;
    shown.setObjectName("shown");
    QQmlApplicationEngine engine;
    {
        QmlApplicationEngine wrapper(engine);
        EXPECT_EQ(nullptr, wrapper.findChild<QQmlApplicationEngine*>());
        wrapper.setContextProperty("shown", &shown);
        wrapper.addImportPath(QString::fromStdString(folder.Path().string()));
        wrapper.setObjectOwnership(&shown, QQmlEngine::CppOwnership);
        wrapper.load(QUrl::fromLocalFile(QString::fromStdString((folder.Path() / "Main.qml").string())));
    }
    ASSERT_EQ(1, engine.rootObjects().size());
    EXPECT_EQ(QStringLiteral("shown"), engine.rootObjects().first()->property("name").toString());
    EXPECT_TRUE(engine.importPathList().contains(QString::fromStdString(folder.Path().string())));
    EXPECT_EQ(QQmlEngine::CppOwnership, QQmlEngine::objectOwnership(&shown));
}

} // namespace
