// The mixed sample in-process over the scripted USB bus with a recording logger: the "Lever" and "Dial" lines, the lever log, the dial lines and the brake requests on the wire.
#include "Mixed/Mixed.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"

#include "support/FakeUsbLibrary.h"
#include "support/JogModule.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Oru::DevireController;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::JogModule;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Level = oru::logging::ILogger::Level;
using Requests = std::vector<uint8_t>;

namespace {

class MixedProbe : public Oru::Testing::Probe<Sample::MixedApplication>
{
public:
    using Probe::Probe;
    using MixedApplication::Banner;
};

std::string Id(const Module& module)
{
    std::ostringstream id;
    id << module.GetHandle() << ' ' << module.GetShortName();
    return id.str();
}

// The program set up without Run: the modules present at start are announced
// on this thread; the waiter threads dispatch their transactions.
class MixedApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    std::shared_ptr<JogModule> AddJog()
    {
        auto jog = std::make_shared<JogModule>(PanelRecord(ModuleType::D_Jog, 2));
        library->AddDevice(FakeUsbLibrary::Module("d", "0x0004 BRI"), jog);
        return jog;
    }

    void AddLever()
    {
        library->AddDevice(FakeUsbLibrary::Module("c", "0x0003 BLI"),
                           std::make_shared<NotifyingModule>(PanelRecord(ModuleType::C_TBar, 6), 5));
    }

    // Constructs the program with `words` and sets it up; what the set-up printed.
    std::string Start(std::vector<std::string> words = {})
    {
        arguments = std::make_unique<Arguments>(std::move(words));
        testing::internal::CaptureStdout();
        application =
            std::make_unique<MixedProbe>(arguments->Count(), arguments->Vector(), "Dial", true, true, "");
        testing::internal::GetCapturedStdout();
        application->library = library;
        testing::internal::CaptureStdout();
        const int initialized = application->Initialize();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, initialized);
        return printed;
    }

    // The accepted module that has feature F.
    template <class F>
    std::shared_ptr<Module> With() const
    {
        for (const auto& module : application->AcceptedModules()) {
            if (module->Has<F>())
                return module;
        }
        ADD_FAILURE() << "no module with that feature";
        return nullptr;
    }

    // One write pass of the main loop; returns once the module answered.
    void Write() { application->_controller->WriteModified(); }

    // A dial report applied as the module's notification would, then a write pass; what it printed.
    std::string Report(const Module& module, int8_t movement, bool brake)
    {
        testing::internal::CaptureStdout();
        dynamic_cast<Tessolan::Features::Dial&>(module.Get<Features::DialFeature>()).SetValue(movement, brake);
        Write();
        return testing::internal::GetCapturedStdout();
    }

    // The log cleared, the lever moved to `raw`, then a write pass; the last Info line ("" for none).
    std::string MoveLever(Module& module, int raw)
    {
        logger.Clear();
        testing::internal::CaptureStdout();
        dynamic_cast<Tessolan::Features::Lever&>(module.Get<Features::LeverFeature>()).SetValue(module, 0, raw);
        Write();
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "lever positions go to the log only";
        const auto messages = logger.MessagesAt(Level::Info);
        return messages.empty() ? "" : messages.back();
    }

    // The log's brake traces of `module`.
    std::vector<std::string> BrakeTraces(const Module& module) const
    {
        std::vector<std::string> traces;
        const std::string prefix = Id(module) + " Brake(";
        for (const std::string& message : logger.MessagesAt(Level::Trace)) {
            if (message.compare(0, prefix.size(), prefix) == 0)
                traces.push_back(message);
        }
        return traces;
    }

    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StandardInputPipe input;
    std::unique_ptr<Arguments> arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::unique_ptr<MixedProbe> application;
};

} // namespace

// Only a lever module: "Lever" is printed, the module has no dial, its
// positions are logged, and braking does nothing.
TEST_F(MixedApplicationTest, LeverAloneIsLoggedAndBrakesNothing)
{
    AddLever();
    EXPECT_EQ("Lever\n", Start());
    ASSERT_EQ(1u, application->AcceptedModules().size());
    const std::shared_ptr<Module> tbar = With<Features::LeverFeature>();
    EXPECT_EQ(std::vector<std::string>{Id(*tbar) + ' ' + tbar->GetName() + " has no dial."},
              logger.MessagesAt(Level::Info));
    EXPECT_EQ(20, tbar->Get<Features::LeverFeature>().GetNotificationPeriod());
    const std::string prefix = tbar->GetInformation()->GetShortName() + ":";
    const std::string line = MoveLever(*tbar, 200);
    EXPECT_EQ(prefix + std::to_string(tbar->Get<Features::LeverFeature>().GetValue()), line);
    EXPECT_EQ(prefix + "0", MoveLever(*tbar, 12)) << "a low position is filtered to 0";
}

namespace {

struct OrderCase
{
    const char* name;
    bool leverFirst;
    std::string printed;
};

std::ostream& operator<<(std::ostream& os, const OrderCase& c)
{
    return os << c.name;
}

class MixedOrderTest : public MixedApplicationTest, public testing::WithParamInterface<OrderCase>
{
};

} // namespace

// "Lever" and "Dial" come in the order of announcement.
TEST_P(MixedOrderTest, LinesFollowTheAnnouncements)
{
    if (GetParam().leverFirst) {
        AddLever();
        AddJog();
    } else {
        AddJog();
        AddLever();
    }
    EXPECT_EQ(GetParam().printed, Start());
    EXPECT_EQ(2u, application->AcceptedModules().size());
}

INSTANTIATE_TEST_SUITE_P(Orders, MixedOrderTest,
                         testing::Values(OrderCase{"LeverFirst", true, "Lever\nDial\n"},
                                         OrderCase{"DialFirst", false, "Dial\nLever\n"}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Every lever movement re-brakes the dial while it reports no brake, every
// turn releases it; the dial lines are those of the dial sample.
TEST_F(MixedApplicationTest, LeverBrakesAndTurnsReleaseTheDial)
{
    AddLever();
    const std::shared_ptr<JogModule> jog = AddJog();
    Start();
    const std::shared_ptr<Module> tbar = With<Features::LeverFeature>();
    const std::shared_ptr<Module> dial = With<Features::DialFeature>();
    EXPECT_EQ((std::vector<std::string>{Id(*tbar) + ' ' + tbar->GetName() + " has no dial.",
                                        Id(*dial) + ' ' + dial->GetName() + '.'}),
              logger.MessagesAt(Level::Info));
    EXPECT_EQ(std::vector<std::string>{}, BrakeTraces(*dial)) << "no trace above level Trace";
    EXPECT_EQ(50, dial->Get<Features::DialFeature>().GetNotificationPeriod());
    Write();
    EXPECT_EQ(Requests{1}, jog->BrakeRequests()) << "braked at its announcement";

    const std::string id = Id(*dial);
    std::string printed = Report(*dial, 0, true);
    printed += Report(*dial, 3, true);
    EXPECT_EQ((Requests{1, 0}), jog->BrakeRequests());
    printed += Report(*dial, 0, false);
    const std::string prefix = tbar->GetInformation()->GetShortName() + ":";
    const std::string line = MoveLever(*tbar, 200);
    EXPECT_EQ(prefix + std::to_string(tbar->Get<Features::LeverFeature>().GetValue()), line);
    EXPECT_EQ((Requests{1, 0, 1}), jog->BrakeRequests());
    EXPECT_EQ(prefix + "0", MoveLever(*tbar, 12));
    EXPECT_EQ((Requests{1, 0, 1, 1}), jog->BrakeRequests()) << "asked again while the module reports no brake";
    printed += Report(*dial, 0, true);
    MoveLever(*tbar, 200);
    EXPECT_EQ((Requests{1, 0, 1, 1}), jog->BrakeRequests()) << "nothing while the module reports the brake";
    printed += Report(*dial, -2, true);
    EXPECT_EQ((Requests{1, 0, 1, 1, 0}), jog->BrakeRequests());
    EXPECT_EQ(id + " Brake on     0/72   0 \n" + id + " Brake on     3/72   3 \n" + id + " Brake off    3/72   0 \n" +
                  id + " Brake on     3/72   0 \n" + id + " Brake on     1/72  -2 \n",
              printed);
}

// At level Trace each brake request made while the dial reports no brake is
// traced, whichever state it asks for.
TEST_F(MixedApplicationTest, RequestsWhileReleasedAreTraced)
{
    AddLever();
    AddJog();
    Start({"trace"});
    const std::shared_ptr<Module> tbar = With<Features::LeverFeature>();
    const std::shared_ptr<Module> dial = With<Features::DialFeature>();
    Write();
    Report(*dial, 0, true);
    Report(*dial, 3, true);
    Report(*dial, 0, false);
    Report(*dial, 2, false);
    const std::string id = Id(*dial);
    EXPECT_EQ((std::vector<std::string>{id + " Brake(on)", id + " Brake(off)"}), BrakeTraces(*dial))
        << "the announcement's request and the turn's";
    MoveLever(*tbar, 200);
    EXPECT_EQ(std::vector<std::string>{id + " Brake(on)"}, BrakeTraces(*dial)) << "the lever's request";
}

// A module with neither lever nor dial is refused.
TEST_F(MixedApplicationTest, ModuleWithoutLeverOrDialIsRefused)
{
    library->AddDevice(FakeUsbLibrary::Module("e", "0x0005 BRI"),
                       std::make_shared<NotifyingModule>(PanelRecord(ModuleType::E_10Buttons, 2), 10));
    EXPECT_EQ("", Start());
    EXPECT_TRUE(application->AcceptedModules().empty());
    const auto messages = logger.MessagesAt(Level::Info);
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find(" has no dial.")) << messages[0];
}

TEST_F(MixedApplicationTest, BannerIsLoggedAtInfo)
{
    Start();
    logger.Clear();
    application->Banner();
    EXPECT_EQ(std::vector<std::string>{"Dial sample ready tessolan mode\nEscape or ctrl+C on PC to stop application.\n"
                                       "On the remote, use the dial and press F1 key to brake."},
              logger.MessagesAt(Level::Info));
}
