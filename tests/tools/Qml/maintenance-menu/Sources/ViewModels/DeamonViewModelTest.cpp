// A service tile through the recording process factory: its preconditions, the script run
// without a shell, and the state shown only after a script that succeeded.
#include "Sources/ViewModels/DeamonViewModel.h"

#include "Oru/Wy/Core/Exception.h"

#include "support/RecordingProcessFactory.h"

#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Oru::Testing::FakeProcess;
using Oru::Testing::RecordingProcessFactory;
using ::testing::ElementsAre;

namespace {

constexpr int ToggleOn = Oru::Icons::Qt::FontAwesome::ToggleOn;
constexpr int ToggleOff = Oru::Icons::Qt::FontAwesome::ToggleOff;
const std::string Script = "/opt/test/service; reboot";

class DeamonViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processes.prepare = [this](FakeProcess& process) {
            process.onExecute = [this](const QString& program, const QStringList& arguments) {
                commands.push_back((program + "|" + arguments.join("|")).toStdString());
                if (program == "pidof")
                    return running ? 0 : 1;
                if (scriptResult == 0)
                    running = afterScript;
                return scriptResult;
            };
        };
    }

    RecordingProcessFactory processes;
    std::vector<std::string> commands;
    bool running = false;
    // What a script run leaves when it succeeds.
    bool afterScript = true;
    int scriptResult = 0;
};

// Off at first; a click starts the service through its script as one program with one
// argument, and a service found afterwards shows ON.
TEST_F(DeamonViewModelTest, StartsAStoppedService)
{
    DeamonViewModel entry(processes, "Telnet", Script, "telnetd", true, nullptr);
    EXPECT_EQ(entry.GetIcon(), ToggleOff);
    EXPECT_EQ(entry.GetStatus(), "OFF");
    EXPECT_EQ(entry.property("toolTip").toString(), "Start/Stop Telnet");
    EXPECT_EQ(entry.property("display").toString(), "Telnet");

    commands.clear();
    entry.execute();
    EXPECT_THAT(commands, ElementsAre("pidof|telnetd", Script + "|start", "pidof|telnetd"));
    EXPECT_EQ(entry.GetIcon(), ToggleOn);
    EXPECT_EQ(entry.GetStatus(), "ON");
    for (const auto& creation : processes.created)
        EXPECT_EQ(creation.mode, Oru::Wy::Qt::Core::ProcessForwardOutputMode::None);
}

struct FailureCase
{
    const char* name;
    int scriptResult;
};

class DeamonViewModelFailureTest : public DeamonViewModelTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A script that fails, crashes, outlives its wait or does not start leaves the tile as it was,
// and the state is not read again.
TEST_P(DeamonViewModelFailureTest, FailedScriptChangesNothing)
{
    running = true;
    DeamonViewModel entry(processes, "VNC server", Script, "framebuffer-vncserver", true, nullptr);
    ASSERT_EQ(entry.GetStatus(), "ON");
    scriptResult = GetParam().scriptResult;
    commands.clear();

    entry.execute();
    EXPECT_THAT(commands, ElementsAre("pidof|framebuffer-vncserver", Script + "|stop"));
    EXPECT_EQ(entry.GetIcon(), ToggleOn);
    EXPECT_EQ(entry.GetStatus(), "ON");
}

INSTANTIATE_TEST_SUITE_P(Results, DeamonViewModelFailureTest,
                         ::testing::Values(FailureCase{"Failed", 1}, FailureCase{"CrashedOrTimedOut", -1},
                                           FailureCase{"NotStarted", -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A script that succeeds but leaves the service as it was shows what pidof finds.
TEST_F(DeamonViewModelTest, ShowsTheStateFoundAfterTheScript)
{
    afterScript = false;
    DeamonViewModel entry(processes, "Telnet", Script, "telnetd", true, nullptr);
    entry.execute();
    EXPECT_EQ(entry.GetStatus(), "OFF");
    EXPECT_EQ(entry.GetIcon(), ToggleOff);
}

// The script and the service are required, the script first.
TEST_F(DeamonViewModelTest, EmptyScriptOrServiceIsRefused)
{
    const auto message = [this](const std::string& script, const std::string& service) {
        try {
            DeamonViewModel entry(processes, "Telnet", script, service, true, nullptr);
        } catch (const Oru::Wy::Core::Exception::PreCondition& error) {
            return std::string(error.what());
        }
        return std::string("nothing thrown");
    };
    EXPECT_EQ(message("", "telnetd"), "PreCondition !_script.empty()");
    EXPECT_EQ(message(Script, ""), "PreCondition !_service.empty()");
    EXPECT_EQ(message("", ""), "PreCondition !_script.empty()");
    EXPECT_TRUE(commands.empty());
}

} // namespace
