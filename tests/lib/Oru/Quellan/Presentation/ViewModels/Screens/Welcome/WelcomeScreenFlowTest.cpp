// The connect-and-update flow of the welcome screen: retries, version decisions, dialogs and
// the exit codes, on scripted services answering at once or from the event loop.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"

#include "support/EventLoop.h"
#include "support/WelcomeScreenFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Presentation::WelcomeScreenViewModel;
using Oru::Testing::Captions;
using Oru::Testing::Click;
using Oru::Testing::ExecWith;
using Oru::Testing::FakeAnswer;
using Oru::Testing::ReadFile;
using Oru::Testing::RunEventLoopUntil;
using Oru::Testing::WelcomeScreenFixture;
using Oru::Testing::WorkstationHost;
using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::Version;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;
constexpr auto Info = oru::logging::ILogger::Info;
constexpr auto Error = oru::logging::ILogger::Error;

std::string Name(FakeAnswer answer)
{
    return answer == FakeAnswer::AtOnce ? "AtOnce" : "NextTurn";
}

class WelcomeScreenFlowTest : public ::testing::TestWithParam<FakeAnswer>
{
protected:
    WelcomeScreenFlowTest() : fixture(GetParam())
    {
        fixture.UseContext();
        fixture.service.installedApp = Version(1, 1, 0, 0);
        fixture.service.installedOs = Version(2, 0, 0, 0);
        fixture.service.offeredApp = Version(1, 1, 0, 0);
        fixture.service.offeredOs = Version(2, 0, 0, 0);
    }

    WelcomeScreenViewModel& Screen() { return fixture.Screen(); }
    // Runs the event loop until `done` holds (at once for the answers given in the call).
    bool Until(const std::function<bool()>& done) { return RunEventLoopUntil(done); }
    // Lets the pending answers arrive.
    void Settle() { Oru::Testing::RunEventLoopFor(std::chrono::milliseconds(20)); }

    WelcomeScreenFixture fixture;
};

// Catches a retry count other than three, retry numbers that do not count up, an error
// dialog before the last try or above the installation dialog, or a second connect that
// does not start over.
TEST_P(WelcomeScreenFlowTest, UnreachableWorkstationTriesThreeTimesPerConnect)
{
    fixture.service.reachable = false;
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.Error().visible(); }));
    EXPECT_THAT(fixture.Install(Error), ElementsAre("failed to connect to 10.0.0.5 (retry = 1)",
                                                    "failed to connect to 10.0.0.5 (retry = 2)",
                                                    "failed to connect to 10.0.0.5 (retry = 3)"));
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("Unable to connect"), fixture.Error().title());
    EXPECT_EQ(QStringLiteral("Could not reach Workstation."), fixture.Error().text());
    EXPECT_EQ(3, fixture.service.Count("CheckConnection"));
    EXPECT_THAT(fixture.osUpdate.calls, ElementsAre("SetServerIp 10.0.0.5"));
    EXPECT_EQ("10.0.0.5 " + WorkstationHost + "\n", ReadFile(fixture.Hosts()));

    Click(fixture.Error(), 0);
    EXPECT_FALSE(fixture.Error().visible());
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.Error().visible(); }));
    EXPECT_EQ(6, fixture.service.Count("CheckConnection"));
    EXPECT_EQ(6u, fixture.Install(Error).size());
    EXPECT_EQ("failed to connect to 10.0.0.5 (retry = 3)", fixture.Install(Error).back());
}

// Catches a flow that gives up after one failure, or a counter reset by a later attempt.
TEST_P(WelcomeScreenFlowTest, AnswerOnTheSecondAttemptGoesOn)
{
    fixture.service.reachability = {false, true};
    fixture.service.offeredApp = Version(1, 2, 0, 0);
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.Update().visible(); }));
    EXPECT_THAT(fixture.Install(Error), ElementsAre("failed to connect to 10.0.0.5 (retry = 1)"));
    EXPECT_EQ(2, fixture.service.Count("CheckConnection"));
    EXPECT_FALSE(fixture.Error().visible());
}

// Catches a connecting dialog with the wrong title for an installed or a missing application.
TEST_P(WelcomeScreenFlowTest, ConnectingDialogTitleFollowsTheApplicationProgram)
{
    for (const bool installed : {true, false}) {
        WelcomeScreenFixture local(GetParam());
        local.service.hasApplication = installed;
        local.service.answer = FakeAnswer::NextTurn;
        local.service.reachable = false;
        local.Screen().connect();
        EXPECT_TRUE(local.Installation().visible());
        EXPECT_TRUE(local.Installation().loading());
        EXPECT_EQ(installed ? QStringLiteral("Checking version") : QStringLiteral("Connecting to workstation..."),
                  local.Installation().title());
        EXPECT_EQ(QStringLiteral("Connecting to 10.0.0.5"), local.Installation().text());
    }
}

// Catches a question or an update when the versions are equal, or an exit code other than 1.
TEST_P(WelcomeScreenFlowTest, EqualVersionsStartTheApplication)
{
    EXPECT_EQ(1, ExecWith([&] { Screen().connect(); }));
    EXPECT_THAT(fixture.Install(Info), ElementsAre("Same versions: 1.1.0.0"));
    EXPECT_THAT(fixture.service.calls, Contains("InitUpdate 10.0.0.5"));
    EXPECT_THAT(fixture.service.calls, ::testing::Not(Contains("Update")));
    EXPECT_FALSE(fixture.Update().visible());
    EXPECT_EQ(QStringLiteral("Checking version"), fixture.Installation().title());
}

// Catches a question asked before installing a missing application, or wrong texts.
TEST_P(WelcomeScreenFlowTest, MissingApplicationInstallsWithoutAQuestion)
{
    fixture.service.installedApp = Version::Zero();
    fixture.service.offeredApp = Version(1, 2, 0, 0);
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.service.Count("Update") == 1; }));
    EXPECT_EQ(QStringLiteral("Updating Redize Zovar"), fixture.Installation().title());
    EXPECT_EQ(QStringLiteral("Updating, please wait..."), fixture.Installation().text());
    EXPECT_TRUE(fixture.Installation().visible());
    EXPECT_FALSE(fixture.Update().visible());
    EXPECT_THAT(fixture.Install(Info), ElementsAre("No version on Devire, installing 1.2.0.0"));
}

// Catches an operating-system update started without the operator's confirmation, a
// download dialog with a button, an application decision made beside it, or a failure that
// does not reach the operator.
TEST_P(WelcomeScreenFlowTest, OperatingSystemUpdateAfterTheNotice)
{
    fixture.osUpdate.needed = true;
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.Notice()->property("visible").toBool(); }));
    EXPECT_TRUE(fixture.Installation().visible());
    EXPECT_THAT(fixture.service.calls, ::testing::Not(Contains("InitUpdate 10.0.0.5")));
    Screen().connect();
    Screen().accessMaintenance();
    Settle();
    EXPECT_EQ(1, fixture.service.Count("CheckConnection")) << "no second flow under the notice";

    QMetaObject::invokeMethod(fixture.Notice(), "accept");
    EXPECT_FALSE(fixture.Notice()->property("visible").toBool());
    EXPECT_EQ(QStringLiteral("Redize Zovar OS update"), fixture.Installation().title());
    EXPECT_EQ(QStringLiteral("Downloading..."), fixture.Installation().text());
    EXPECT_TRUE(fixture.Installation().loading());
    EXPECT_THAT(Captions(fixture.Installation()), ElementsAre(""));
    EXPECT_EQ("Install", fixture.osUpdate.calls.back());

    emit fixture.osUpdate.Error();
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("OS Update Failed"), fixture.Error().title());
    EXPECT_EQ(QStringLiteral("The Redize Zovar OS wasn't updated. Please try again."), fixture.Error().text());
}

// Catches a cancel that leaves the dialog, keeps the installation child, or stops the
// flow's later results.
TEST_P(WelcomeScreenFlowTest, CancelClosesTheDialogAndTheFlowGoesOn)
{
    fixture.service.answer = FakeAnswer::NextTurn;
    fixture.service.reachable = false;
    Screen().connect();
    Click(fixture.Installation(), 0);
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_THAT(fixture.Install(Error), ElementsAre("Connection cancelled"));
    EXPECT_EQ("Cancel", fixture.osUpdate.calls.back());
    ASSERT_TRUE(Until([&] { return fixture.Error().visible(); }));
    EXPECT_EQ(4u, fixture.Install(Error).size());
}

// Catches a flow that starts beside a visible dialog or notice.
TEST_P(WelcomeScreenFlowTest, ConnectDoesNothingUnderAPopup)
{
    fixture.service.answer = FakeAnswer::NextTurn;
    fixture.service.reachable = false;
    Screen().connect();
    Screen().connect();
    EXPECT_EQ(1, fixture.service.Count("CheckConnection"));
    ASSERT_TRUE(Until([&] { return fixture.Error().visible(); }));
    Screen().connect();
    fixture.Error().close();
    fixture.Update().show("question", "text");
    Screen().connect();
    Settle();
    EXPECT_EQ(3, fixture.service.Count("CheckConnection"));
    EXPECT_THAT(fixture.Logged(Info), ::testing::Contains("Connecting...").Times(1));
}

// Catches a workstation 0.0.0.0 that reaches the services or the hosts file.
TEST_P(WelcomeScreenFlowTest, NoWorkstationAddressStopsBeforeTheServices)
{
    fixture.settings.workstation = IpAddress();
    std::ofstream(fixture.Hosts()) << "127.0.0.1 localhost\n";
    Screen().connect();
    EXPECT_TRUE(fixture.Error().visible());
    EXPECT_EQ(QStringLiteral("Unable to connect"), fixture.Error().title());
    EXPECT_EQ(QStringLiteral("Could not reach Workstation."), fixture.Error().text());
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_THAT(fixture.Logged(Error), ElementsAre("No workstation address"));
    EXPECT_THAT(fixture.service.calls, ElementsAre("SyncInstalled"));
    EXPECT_TRUE(fixture.osUpdate.calls.empty());
    EXPECT_EQ("127.0.0.1 localhost\n", ReadFile(fixture.Hosts()));
}

// Catches an exception inside a service callback that escapes into the event loop, or one
// that leaves the connecting dialog up.
TEST_P(WelcomeScreenFlowTest, ExceptionInsideACallbackShowsTheErrorAndTheLoopGoesOn)
{
    fixture.osUpdate.throwIn = {"CheckForUpdate"};
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.Error().visible(); }));
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("Unable to connect"), fixture.Error().title());
    EXPECT_THAT(fixture.loggers.Get("WelcomeScreenViewModel")->Messages(), Contains(HasSubstr("CheckForUpdate failed")));
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    EXPECT_TRUE(Until([&] { return later; }));
}

// Catches a throwing connection check that ends the flow at once or is not logged.
TEST_P(WelcomeScreenFlowTest, ThrowingCheckCountsAsAFailedAttempt)
{
    fixture.service.throwIn = {"CheckConnection"};
    Screen().connect();
    ASSERT_TRUE(Until([&] { return fixture.Error().visible(); }));
    EXPECT_EQ(3u, fixture.Install(Error).size());
    EXPECT_EQ(3, fixture.service.Count("CheckConnection"));
    const std::vector<std::string> messages = fixture.loggers.Get("WelcomeScreenViewModel")->Messages();
    EXPECT_EQ(3, std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                  return message.find("CheckConnection failed") != std::string::npos;
              }));
}

INSTANTIATE_TEST_SUITE_P(Answers, WelcomeScreenFlowTest, ::testing::Values(FakeAnswer::AtOnce, FakeAnswer::NextTurn),
                         [](const ::testing::TestParamInfo<FakeAnswer>& info) { return Name(info.param); });

struct DifferentCase
{
    const char* name;
    Version available;
    Version installed;
};

void PrintTo(const DifferentCase& value, std::ostream* out)
{
    *out << value.name;
}

class WelcomeScreenQuestionTest : public ::testing::TestWithParam<DifferentCase>
{
protected:
    WelcomeScreenQuestionTest()
    {
        fixture.service.installedApp = GetParam().installed;
        fixture.service.offeredApp = GetParam().available;
        fixture.Screen().connect();
    }

    WelcomeScreenFixture fixture;
};

// Catches a question with other texts, an older available version installed without a
// question, or the connecting dialog left under the question.
TEST_P(WelcomeScreenQuestionTest, DifferentVersionsAskFirst)
{
    const std::string available = GetParam().available.ToString();
    const std::string installed = GetParam().installed.ToString();
    EXPECT_TRUE(fixture.Update().visible());
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("Redize Zovar update required"), fixture.Update().title());
    EXPECT_EQ(QString::fromStdString("Different version on Workstation & Redize Zovar.\n(Workstation " + available
                                     + " - Redize Zovar " + installed + ")"),
              fixture.Update().text());
    EXPECT_THAT(Captions(fixture.Update()), ElementsAre("Cancel", "Update"));
    EXPECT_THAT(fixture.Install(Info),
                ElementsAre("Different version: available(" + available + "), current(" + installed + ")"));
    EXPECT_EQ(0, fixture.service.Count("Update"));
}

// Catches an "Update" that logs another version, leaves the question up or starts nothing.
TEST_P(WelcomeScreenQuestionTest, UpdateStartsTheUpdate)
{
    Click(fixture.Update(), 1);
    EXPECT_FALSE(fixture.Update().visible());
    EXPECT_EQ("Updating version to " + GetParam().available.ToString(), fixture.Install(Info).back());
    EXPECT_THAT(fixture.Logged(Info), Contains("Updating..."));
    EXPECT_EQ(1, fixture.service.Count("Update"));
    EXPECT_TRUE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("Updating Redize Zovar"), fixture.Installation().title());
    EXPECT_EQ(QStringLiteral("Updating, please wait..."), fixture.Installation().text());
}

// Catches a "Cancel" that updates anyway or leaves a dialog on the screen.
TEST_P(WelcomeScreenQuestionTest, CancelLeavesTheScreenIdle)
{
    Click(fixture.Update(), 0);
    EXPECT_FALSE(fixture.Update().visible());
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_FALSE(fixture.Error().visible());
    EXPECT_EQ(0, fixture.service.Count("Update"));
}

INSTANTIATE_TEST_SUITE_P(Versions, WelcomeScreenQuestionTest,
                         ::testing::Values(DifferentCase{"Newer", Version(1, 2, 0, 0), Version(1, 1, 0, 0)},
                                           DifferentCase{"Older", Version(1, 0, 0, 0), Version(1, 1, 0, 0)}),
                         [](const ::testing::TestParamInfo<DifferentCase>& info) { return info.param.name; });

class WelcomeScreenUpdateTest : public ::testing::Test
{
protected:
    WelcomeScreenUpdateTest()
    {
        fixture.service.installedApp = Version(1, 1, 0, 0);
        fixture.service.offeredApp = Version(1, 2, 0, 0);
        fixture.Screen().connect();
        Click(fixture.Update(), 1);
    }

    WelcomeScreenFixture fixture;
};

// Catches a progress text that changes the title or does not bring the dialog back.
TEST_F(WelcomeScreenUpdateTest, ProgressTextsReplaceTheDialogText)
{
    emit fixture.service.Progress("Installing oru-pmx-wyn-remote 1.2.0.0");
    EXPECT_EQ(QStringLiteral("Updating Redize Zovar"), fixture.Installation().title());
    EXPECT_EQ(QStringLiteral("Installing oru-pmx-wyn-remote 1.2.0.0"), fixture.Installation().text());
    fixture.Installation().close();
    emit fixture.service.Progress("Done");
    EXPECT_TRUE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("Updating Redize Zovar"), fixture.Installation().title());
    EXPECT_THAT(fixture.Install(oru::logging::ILogger::Debug),
                ElementsAre("Installing oru-pmx-wyn-remote 1.2.0.0", "Done"));
}

// Catches a failure shown with the service's text, or the installation dialog left open.
TEST_F(WelcomeScreenUpdateTest, FailureShowsTheUpdateError)
{
    emit fixture.service.UpdateFailure("Cannot update Redize Zovar(exit code 255)");
    EXPECT_FALSE(fixture.Installation().visible());
    EXPECT_EQ(QStringLiteral("Update Failed"), fixture.Error().title());
    EXPECT_EQ(QStringLiteral("The Redize Zovar wasn't updated. Please try again."), fixture.Error().text());
    EXPECT_EQ("Cannot update Redize Zovar(exit code 255)", fixture.Install(Error).back());
}

// Catches a success that is not logged or that the installation dialog does not offer to start.
TEST_F(WelcomeScreenUpdateTest, SuccessOffersTheStart)
{
    fixture.service.installedApp = Version(1, 2, 0, 0);
    emit fixture.service.Success();
    EXPECT_THAT(fixture.Logged(Info), Contains("Update successful!"));
    EXPECT_THAT(Captions(fixture.Installation()), ElementsAre("Start PMX-WYN"));
    EXPECT_TRUE(fixture.Installation().visible());
}

// Catches a maintenance exit taken under a dialog, or another exit code on the idle screen.
TEST(WelcomeScreenMaintenanceTest, ExitCodeEightOnlyWithoutADialog)
{
    WelcomeScreenFixture fixture;
    WelcomeScreenViewModel& screen = fixture.Screen();
    EXPECT_EQ(8, ExecWith([&] { screen.accessMaintenance(); }));
    EXPECT_THAT(fixture.Logged(oru::logging::ILogger::Debug), Contains("Accessing Maintenance application"));
    for (auto* dialog : {&fixture.Installation(), &fixture.Update(), &fixture.Error()}) {
        dialog->show("title", "text");
        EXPECT_EQ(-99, ExecWith([&] { screen.accessMaintenance(); }, 100));
        dialog->close();
    }
}

} // namespace
