// The options, application and top-bar view models: values read through, and signals only on a change.
#include "Sources/ApplicationOptions.h"
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"
#include "Sources/ViewModels/ApplicationViewModel.h"
#include "Sources/ViewModels/TopBarViewModel.h"

#include "support/RecordingProcessFactory.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Oru::DevireController::Tool::TopBarViewModel;
using Oru::Maintenance::Presentation::ApplicationOptionsViewModel;
using Oru::Maintenance::Presentation::ApplicationViewModel;
using Oru::Testing::FakeProcess;
using Oru::Testing::RecordingProcessFactory;

namespace {

// Members are constructed in this order and destroyed in reverse, so the options outlive the view
// model that refers to them, and the process factory outlives both.
class ApplicationOptionsViewModelTest : public ::testing::Test
{
protected:
    RecordingProcessFactory processes;
    ApplicationOptions options{processes, nullptr};
    ApplicationOptionsViewModel viewModel{options, nullptr};
};

// One boolean property for the parameterised test: the suffix of the test's name, the Qt property,
// its change signal, and a getter on the options behind the view model.
struct PropertyCase
{
    const char* name;
    const char* property;
    // Has to be text made by the SIGNAL macro, the form the string constructor of QSignalSpy
    // expects. The compiler does not check the name in it.
    const char* signal;
    // Reads the options directly, so a view model that merely remembered the value itself would
    // not pass.
    std::function<bool(const ApplicationOptions&)> stored;
};

class ApplicationOptionsViewModelPropertyTest : public ApplicationOptionsViewModelTest,
                                                public ::testing::WithParamInterface<PropertyCase>
{
};

// Writing a property's current value emits nothing; the other value reaches the options and
// emits the property's signal once, and no other.
TEST_P(ApplicationOptionsViewModelPropertyTest, SignalsOnlyAChange)
{
    // Watches the same signal as one of the five spies below, so one emission is counted twice:
    // here and in that spy.
    QSignalSpy own(&viewModel, GetParam().signal);
    QSignalSpy traced(&viewModel, SIGNAL(traceTessolanChanged()));
    QSignalSpy testDriver(&viewModel, SIGNAL(testDriverChanged()));
    QSignalSpy webServer(&viewModel, SIGNAL(webServerChanged()));
    QSignalSpy frameRate(&viewModel, SIGNAL(frameRateChanged()));
    QSignalSpy scale(&viewModel, SIGNAL(scaleChanged()));

    // The options are fresh, and false is the starting value of the four properties. setProperty()
    // returns false for a name the class does not declare, so a misspelt property stops the test
    // here.
    ASSERT_TRUE(viewModel.setProperty(GetParam().property, false));
    EXPECT_EQ(own.count(), 0);
    EXPECT_FALSE(GetParam().stored(options));

    ASSERT_TRUE(viewModel.setProperty(GetParam().property, true));
    EXPECT_EQ(own.count(), 1);
    EXPECT_TRUE(GetParam().stored(options));
    EXPECT_TRUE(viewModel.property(GetParam().property).toBool());
    // The property's own signal already accounts for the 1. Any other of the five signals emitted
    // along with it would make the sum 2.
    EXPECT_EQ(traced.count() + testDriver.count() + webServer.count() + frameRate.count() + scale.count(), 1);
}

// The last argument turns the case's name into the end of the test's name, as in
// "SignalsOnlyAChange/TestDriver". These names have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Properties, ApplicationOptionsViewModelPropertyTest,
    ::testing::Values(PropertyCase{"TestDriver", "isTestDriver", SIGNAL(testDriverChanged()),
                                   [](const ApplicationOptions& o) { return o.IsTestDriver(); }},
                      PropertyCase{"Trace", "isTraceTessolan", SIGNAL(traceTessolanChanged()),
                                   [](const ApplicationOptions& o) { return o.IsTraceTessolan(); }},
                      PropertyCase{"WebServer", "isWebServer", SIGNAL(webServerChanged()),
                                   [](const ApplicationOptions& o) { return o.IsWebServer(); }},
                      PropertyCase{"FrameRate", "frameRateVisible", SIGNAL(frameRateChanged()),
                                   [](const ApplicationOptions& o) { return o.IsFrameRateVisible(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// 2.22 and back to 1.0: two signals, the options at 1.0; the same value again: none.
TEST_F(ApplicationOptionsViewModelTest, ScaleSignalsEachChange)
{
    QSignalSpy changed(&viewModel, &ApplicationOptionsViewModel::scaleChanged);
    viewModel.setProperty("scale", 2.22);
    // An exact comparison of doubles holds here, since the value is passed on without any
    // arithmetic.
    EXPECT_EQ(options.GetScale(), 2.22);
    viewModel.setProperty("scale", 1.0);
    // The setter is called directly this time, with the value already stored, so the count stays
    // at 2.
    viewModel.SetScale(1.0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(options.GetScale(), 1.0);
}

// The getters read the presented options as they are now, the service checks included.
TEST_F(ApplicationOptionsViewModelTest, GettersReadThrough)
{
    // A service check counts as running when its process returns 0. Only the exact argument list
    // "telnetd" gets that, so the three checks below cannot all give the same answer.
    processes.prepare = [](FakeProcess& process) {
        process.onExecute = [](const QString&, const QStringList& arguments) {
            return arguments == QStringList{"telnetd"} ? 0 : 1;
        };
    };
    // Set on the options and not through the view model, so the values below can only come from
    // reading through.
    options.SetWebServer(true);
    options.SetScale(1.5);
    EXPECT_TRUE(viewModel.IsWebServer());
    EXPECT_EQ(viewModel.property("scale").toDouble(), 1.5);
    // Only the option that was switched on appears, with a space in front. The changed scale adds
    // nothing to the text.
    EXPECT_EQ(viewModel.GetControllerOptions(), " --webServer true");
    // Compared with the options and not with a fixed value, because the answer may depend on the
    // machine the test runs on.
    EXPECT_EQ(viewModel.IsHdmi(), options.IsHdmi());
    EXPECT_EQ(viewModel.property("isFullScreen").toBool(), options.IsFullScreen());
    EXPECT_EQ(viewModel.property("isMouse").toBool(), options.IsMouse());
    EXPECT_FALSE(viewModel.property("isFrameLess").toBool());
    EXPECT_TRUE(viewModel.IsTelnetRunning());
    EXPECT_FALSE(viewModel.IsSshRunning());
    EXPECT_FALSE(viewModel.IsVncServerRunning());
    // One process for each of the three service checks. Constructing the objects and reading the
    // other values created none.
    EXPECT_EQ(processes.created.size(), 3u);
}

// The busy state and its message signal only a change, each on its own signal.
TEST(ApplicationViewModelTest, BusySignalsOnlyAChange)
{
    RecordingProcessFactory processes;
    ApplicationOptions options(processes, nullptr);
    ApplicationViewModel application(options, nullptr);
    QSignalSpy busy(&application, &ApplicationViewModel::busyChanged);
    QSignalSpy message(&application, &ApplicationViewModel::busyMessageChanged);

    EXPECT_FALSE(application.IsBusy());
    // Already off, and the message is already empty, so neither signal is due.
    application.SetBusyOff();
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(message.count(), 0);

    application.SetBusyOn("Working");
    EXPECT_TRUE(application.property("busy").toBool());
    EXPECT_EQ(application.property("busyMessage").toString(), "Working");
    // The same state with the same text: both counts stay at 1.
    application.SetBusyOn("Working");
    EXPECT_EQ(busy.count(), 1);
    EXPECT_EQ(message.count(), 1);

    // Busy stays on and only the text changes, so the message count goes to 2 while the busy count
    // stays at 1.
    application.SetBusyOn("Still working");
    EXPECT_EQ(busy.count(), 1);
    EXPECT_EQ(message.count(), 2);

    // Switching off also clears the message, so both signals come once more: busy 2, message 3.
    application.SetBusyOff();
    EXPECT_FALSE(application.IsBusy());
    EXPECT_TRUE(application.GetBusyMessage().isEmpty());
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(message.count(), 3);
}

// The options view model is the application's child over the same options.
TEST(ApplicationViewModelTest, OwnsTheOptionsViewModel)
{
    RecordingProcessFactory processes;
    ApplicationOptions options(processes, nullptr);
    ApplicationViewModel application(options, nullptr);
    ApplicationOptionsViewModel* viewModel = application.GetOptions();
    ASSERT_NE(viewModel, nullptr);
    // As a QObject child the view model is deleted with the application, so callers of
    // GetOptions() must not delete it.
    EXPECT_EQ(viewModel->parent(), &application);
    EXPECT_EQ(application.property("options").value<ApplicationOptionsViewModel*>(), viewModel);
    // Written through the view model and read from the test's own object, which shows that no copy
    // of the options lies between them.
    viewModel->SetTestDriver(true);
    EXPECT_TRUE(options.IsTestDriver());
}

// The title signals every time it is set, also with the same text; the version is fixed.
TEST(TopBarViewModelTest, TitleSignalsEverySet)
{
    // Starts with the title that the first call below sets again, so that call changes nothing and
    // still has to signal.
    TopBarViewModel topBar("Maintenance", "", nullptr);
    QSignalSpy changed(&topBar, &TopBarViewModel::titleChanged);

    // Two setters that differ only in the case of the first letter; each of them signals.
    topBar.setTitle("Maintenance");
    topBar.SetTitle("Logging");
    // Fatal, because the next lines read both recorded emissions.
    ASSERT_EQ(changed.count(), 2);
    // The first index picks the emission, the second its argument: the signal carries the new
    // title.
    EXPECT_EQ(changed.at(0).at(0).toString(), "Maintenance");
    EXPECT_EQ(changed.at(1).at(0).toString(), "Logging");
    EXPECT_EQ(topBar.property("title").toString(), "Logging");
    EXPECT_EQ(topBar.property("version").toString(), "");
}

} // namespace
