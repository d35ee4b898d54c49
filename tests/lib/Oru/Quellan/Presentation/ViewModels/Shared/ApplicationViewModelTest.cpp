// The main window's model and the tool bar's: options read through, busy overlay, setters.
#include "Oru/Quellan/Presentation/ViewModels/Shared/ApplicationViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/SettingToolBarViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "support/FakeApplicationOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>

#include <string>
#include <vector>

namespace {

using Oru::Quellan::Presentation::ApplicationViewModel;
using Oru::Quellan::Presentation::SettingToolBarViewModel;
using Oru::Testing::FakeApplicationOptions;
using ::testing::ElementsAre;

class ApplicationViewModelTest : public ::testing::Test
{
protected:
    ApplicationViewModelTest()
    {
        QObject::connect(&_model, &ApplicationViewModel::busyChanged,
                         [this] { _events.push_back(_model.IsBusy() ? "busy" : "idle"); });
        QObject::connect(&_model, &ApplicationViewModel::busyMessageChanged,
                         [this] { _events.push_back("message " + _model.GetBusyMessage().toStdString()); });
        QObject::connect(&_model, &ApplicationViewModel::testDriverChanged, [this] { _events.push_back("testDriver"); });
        QObject::connect(&_model, &ApplicationViewModel::frameRateChanged, [this] { _events.push_back("frameRate"); });
    }

    FakeApplicationOptions _options;
    ApplicationViewModel _model{_options};
    std::vector<std::string> _events;
};

// Catches a copy of the options taken at construction instead of a read at each access.
TEST_F(ApplicationViewModelTest, ReadsTheOptionsAtEachAccess)
{
    _options.scale = 1.5;
    _options.fullScreen = true;
    _options.mouse = true;
    EXPECT_DOUBLE_EQ(1.5, _model.property("scale").toDouble());
    EXPECT_TRUE(_model.property("isFullScreen").toBool());
    EXPECT_FALSE(_model.property("isFrameLess").toBool());
    EXPECT_TRUE(_model.property("isMouse").toBool());
    _options.frameLess = true;
    _options.frameRateVisible = true;
    EXPECT_TRUE(_model.property("isFrameLess").toBool());
    EXPECT_TRUE(_model.property("frameRateVisible").toBool());
    EXPECT_FALSE(_model.property("busy").toBool());
    EXPECT_EQ(QString(), _model.property("busyMessage").toString());
}

// Catches a setter that writes the options or signals although they hold the value already.
TEST_F(ApplicationViewModelTest, OptionSettersActOnlyOnChange)
{
    _model.setProperty("isTestDriver", false);
    _model.SetFrameRateVisible(false);
    EXPECT_EQ(0, _options.sets);
    _model.setProperty("isTestDriver", true);
    _model.setProperty("frameRateVisible", true);
    _model.SetTestDriver(true);
    EXPECT_EQ(2, _options.sets);
    EXPECT_TRUE(_options.testDriver);
    EXPECT_TRUE(_options.frameRateVisible);
    EXPECT_THAT(_events, ElementsAre("testDriver", "frameRate"));
}

// Catches a busy overlay that signals without a change or leaves its message behind.
TEST_F(ApplicationViewModelTest, BusyOnAndOff)
{
    _model.SetBusyOn("Working");
    _model.SetBusyOn("Working");
    _model.SetBusyOff();
    _model.SetBusyOff();
    EXPECT_THAT(_events, ElementsAre("busy", "message Working", "idle", "message "));
    _model.SetBusy(true);
    _model.SetMessage("Again");
    EXPECT_TRUE(_model.property("busy").toBool());
    EXPECT_EQ(QStringLiteral("Again"), _model.property("busyMessage").toString());
}

// Catches a model that does not publish itself, or one that fails without a context.
TEST(ApplicationViewModelContextTest, PublishesItselfOnlyWithARegisteredContext)
{
    FakeApplicationOptions options;
    ApplicationViewModel without(options);
    QQmlEngine engine;
    EXPECT_FALSE(engine.rootContext()->contextProperty("applicationViewModel").isValid());
    Oru::Wy::Qml::Core::QmlContext::Set(engine.rootContext());
    ApplicationViewModel with(options);
    EXPECT_EQ(&with, engine.rootContext()->contextProperty("applicationViewModel").value<QObject*>());
    Oru::Wy::Qml::Core::QmlContext::Set(nullptr);
}

// Catches a tool bar that starts with a title or a hidden menu, or setters that signal.
TEST(SettingToolBarViewModelTest, StartsEmptyWithTheMenuAndSignalsNothing)
{
    SettingToolBarViewModel toolBar;
    EXPECT_EQ(QString(), toolBar.property("titleText").toString());
    EXPECT_TRUE(toolBar.property("menuVisible").toBool());
    const QMetaObject* meta = toolBar.metaObject();
    EXPECT_TRUE(meta->property(meta->indexOfProperty("titleText")).isConstant());
    EXPECT_TRUE(meta->property(meta->indexOfProperty("menuVisible")).isConstant());
    EXPECT_EQ(QObject::staticMetaObject.methodCount(), meta->methodCount()) << "no signal of its own";

    toolBar.SetTitleText("Settings");
    toolBar.SetMenuVisible(false);
    EXPECT_EQ(QStringLiteral("Settings"), toolBar.GetTitleText());
    EXPECT_FALSE(toolBar.MenuVisible());
}

} // namespace
