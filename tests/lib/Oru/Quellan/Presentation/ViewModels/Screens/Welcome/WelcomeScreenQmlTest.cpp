// The welcome screen's face to QML in the real engine: its context name, its child models'
// properties and roles, and connect() called from QML.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"

#include "support/QmlTesting.h"
#include "support/WelcomeScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQuickItem>

#include <memory>

namespace {

using Oru::Quellan::Presentation::IpAddressViewModel;
using Oru::Testing::WelcomeScreenFixture;

// The item of that object name in the visual tree under `item` (a Repeater's items are not
// QObject children of the view), or null.
QQuickItem* FindItem(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindItem(child, objectName))
            return found;
    }
    return nullptr;
}

// Catches role names or property types that QML cannot use, an edit from QML that does not
// reach the model, or a connect that QML cannot call.
TEST(WelcomeScreenQmlTest, ViewsBindTheModelsAndCallConnect)
{
    WelcomeScreenFixture fixture;
    fixture.engine.setOutputWarningsToStandardError(false);
    QStringList warnings;
    QObject::connect(&fixture.engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            warnings << error.toString();
    });
    fixture.UseContext();
    fixture.service.reachable = false;
    fixture.Screen();

    QQmlComponent component(&fixture.engine);
    component.setData("import QtQuick 2.12\n"
                      "Item {\n"
                      "  property bool ready: welcomeScreenViewModel.ready\n"
                      "  property bool errorShown: welcomeScreenViewModel.errorDialogViewModel.visible\n"
                      "  property string errorTitle: welcomeScreenViewModel.errorDialogViewModel.title\n"
                      "  property bool menu: welcomeScreenViewModel.settingToolBarViewModel.menuVisible\n"
                      "  Repeater {\n"
                      "    id: bytes\n"
                      "    model: welcomeScreenViewModel.configuration.stationIpAddress\n"
                      "    Item {\n"
                      "      objectName: \"byte\" + index\n"
                      "      property string number: model.display\n"
                      "      property bool error: model.error\n"
                      "      function type(text) { model.edit = text }\n"
                      "    }\n"
                      "  }\n"
                      "  function connectNow() { welcomeScreenViewModel.connect() }\n"
                      "}",
                      QUrl(QStringLiteral("qrc:/tests/Welcome.qml")));
    const std::unique_ptr<QObject> view(component.create());
    ASSERT_NE(nullptr, view) << component.errorString().toStdString();
    EXPECT_TRUE(view->property("ready").toBool());
    EXPECT_FALSE(view->property("menu").toBool());
    QObject* first = FindItem(qobject_cast<QQuickItem*>(view.get()), "byte0");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(QStringLiteral("10"), first->property("number").toString());
    QObject* last = FindItem(qobject_cast<QQuickItem*>(view.get()), "byte3");
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(QStringLiteral("5"), last->property("number").toString());
    QMetaObject::invokeMethod(last, "type", Q_ARG(QVariant, QStringLiteral("300")));
    EXPECT_TRUE(last->property("error").toBool());
    EXPECT_TRUE(fixture.Screen().configuration()->GetStationIpAddress()->HasError());
    QMetaObject::invokeMethod(last, "type", Q_ARG(QVariant, QStringLiteral("6")));
    EXPECT_FALSE(last->property("error").toBool());

    QMetaObject::invokeMethod(view.get(), "connectNow");
    EXPECT_TRUE(view->property("errorShown").toBool());
    EXPECT_EQ(QStringLiteral("Unable to connect"), view->property("errorTitle").toString());
    EXPECT_EQ(3, fixture.service.Count("CheckConnection"));
    EXPECT_THAT(fixture.osUpdate.calls, ::testing::ElementsAre("SetServerIp 10.0.0.6"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

} // namespace
