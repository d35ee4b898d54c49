// The robot sample in-process on the fake bus with a recording logger: the state file's pairs of lines applied to the type A module's keys, and the files that apply nothing or end the program.
#include "Robot/Robot.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/KeyState.h"
#include "Oru/DevireController/Features/KeysFeature.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::Testing::Arguments;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

class RobotProbe : public Oru::Testing::Probe<Sample::Robot>
{
public:
    using Probe::Probe;
    using Robot::Idle;
};

// The program set up without Run on the fake bus, its state file in a temporary
// folder. The modules stay unstarted: the key signals do not depend on the
// run state.
class RobotApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        application = std::make_unique<RobotProbe>(arguments.Count(), arguments.Vector(), stateFile);
        const int initialized = application->Initialize();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, initialized);
        ASSERT_EQ(1u, application->AcceptedModules().size()) << "only the type A module is taken";
        module = application->AcceptedModules()[0];
        ASSERT_EQ(ModuleType::A_10Buttons, module->GetType());
    }

    void Write(const std::string& text) const { std::ofstream(stateFile) << text; }

    // The key lines logged since the set-up.
    std::vector<std::string> KeyLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : logger.MessagesAt(Level::Info)) {
            if (line.rfind(module->GetShortName() + ":", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    std::string Pressed(int key) const
    {
        return module->GetShortName() + ":pressed " + std::to_string(key) + " " +
               Features::KeyStateHelper::GetString(2);
    }

    RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StandardInputPipe input;
    Oru::Testing::TemporaryFolder folder{"robot"};
    const std::string stateFile = (folder.Path() / "state.txt").string();
    Arguments arguments;
    std::unique_ptr<RobotProbe> application;
    std::shared_ptr<Module> module;
};

struct FileCase
{
    const char* name;
    std::string text;
    // Keys that a pass presses.
    std::vector<int> pressed;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c)
{
    return os << c.name;
}

class RobotStateFileTest : public RobotApplicationTest, public testing::WithParamInterface<FileCase>
{
};

} // namespace

TEST_P(RobotStateFileTest, OnePassAppliesTheFile)
{
    Write(GetParam().text);
    application->Idle();
    std::vector<std::string> expected;
    for (const int key : GetParam().pressed)
        expected.push_back(Pressed(key));
    EXPECT_EQ(expected, KeyLines());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RobotStateFileTest,
    testing::Values(FileCase{"TypeAndValues", "A\n2 0 0\n\n", {0}}, FileCase{"TypeByAlias", "10\n0 2\n", {1}},
                    FileCase{"ExtraNumbersIgnored", "A\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 2\n", {14}},
                    FileCase{"WordFirstAppliesNothing", "A\nx 2\n", {}},
                    FileCase{"LowEightBits", "A\n258\n", {0}},
                    FileCase{"AllLineIsPassedOver", "all\nA\n0 0 2\n", {2}},
                    FileCase{"EndsAfterTypeLine", "A\n", {}}, FileCase{"EmptyLineEndsTheList", "\nA\n2\n", {}},
                    FileCase{"OtherTypesChangeNothing", "D\n5 250\nB\n2 2\n", {}}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Each pass applies the file again; a release logs its line; without a file a pass does nothing.
TEST_F(RobotApplicationTest, PassesReapplyTheFileAndAMissingFileIsNoError)
{
    application->Idle();
    EXPECT_TRUE(KeyLines().empty());
    Write("A\n2\n");
    application->Idle();
    Write("A\n4\n");
    application->Idle();
    application->Idle();
    const std::vector<std::string> lines = KeyLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(Pressed(0), lines[0]);
    EXPECT_EQ(module->GetShortName() + ":released 0 " + Features::KeyStateHelper::GetString(4), lines[1]);
    EXPECT_EQ(Features::Feature::DefaultNotificationPeriod, module->Get<Features::KeysFeature>().GetNotificationPeriod());
}

// A type line that names no type throws out of the pass.
TEST_F(RobotApplicationTest, UnknownTypeLineThrows)
{
    Write("Q\n2\n");
    try {
        application->Idle();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("ModuleType cannot parse Q")) << e.what();
    }
}
