// The LED walk sample in-process over the scripted USB bus with a recording logger: the walk over two modules of different LED counts, the stop on key 0, the dark end and the modules it refuses.
#include "Leds/Leds.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"

#include "support/FakeModuleInformation.h"
#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::ILedsFeature;
using Oru::DevireController::Features::SystemColor;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

class LedsProbe : public Oru::Testing::Probe<Sample::LedsApplication>
{
public:
    using Probe::Probe;
    using LedsApplication::_ledCount;
    using LedsApplication::Idle;
};

// The program set up without Run on a type A module (15 LEDs) and a type E
// module (10 LEDs), started; this thread dispatches them.
class LedsApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        simulators.push_back(std::make_shared<NotifyingModule>(PanelRecord(ModuleType::A_10Buttons, 14), 15));
        library->AddDevice(FakeUsbLibrary::Module("a", "0x0000 TLI"), simulators.back());
        simulators.push_back(std::make_shared<NotifyingModule>(PanelRecord(ModuleType::E_10Buttons, 2), 10));
        library->AddDevice(FakeUsbLibrary::Module("e", "0x0005 BRI"), simulators.back());
        testing::internal::CaptureStdout();
        application = std::make_unique<LedsProbe>(arguments.Count(), arguments.Vector());
        application->library = library;
        const int initialized = application->Initialize();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, initialized);
        application->_controller->Start();
        ASSERT_EQ(2u, application->AcceptedModules().size());
    }

    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    ILedsFeature& Leds(std::size_t index) const
    {
        return application->AcceptedModules().at(index)->Get<ILedsFeature>();
    }

    // The colours of every LED of module `index`, as system colours (-1 for others).
    std::vector<int> Colors(std::size_t index) const
    {
        const ILedsFeature& leds = Leds(index);
        std::vector<int> colors;
        for (int led = 0; led < leds.GetCount(); ++led) {
            int found = -1;
            for (int color = 0; color < 5; ++color) {
                if (leds.Is(led, static_cast<SystemColor>(color)))
                    found = color;
            }
            colors.push_back(found);
        }
        return colors;
    }

    RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StandardInputPipe input;
    Arguments arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::vector<std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<LedsProbe> application;
};

} // namespace

// One LED per pass in White, Red, Green, Blue; the smaller module is dark while
// the index is beyond its count; index 0 darkens all and the colours run on.
TEST_F(LedsApplicationTest, ColoursWalkAcrossTheLedsOfBothModules)
{
    EXPECT_EQ(15, application->_ledCount);
    EXPECT_EQ(std::vector<int>(15, 0), Colors(0)) << "dark from the connection";
    std::vector<int> walk;
    for (int pass = 0; pass < 10; ++pass) {
        application->Idle();
        walk.push_back(1 + pass % 4);
    }
    EXPECT_EQ(walk, std::vector<int>(Colors(1)));
    walk.resize(15, 0);
    EXPECT_EQ(walk, Colors(0));
    application->Idle();
    EXPECT_EQ(std::vector<int>(10, 0), Colors(1)) << "index 10 is beyond the smaller module";
    for (int pass = 11; pass < 15; ++pass)
        application->Idle();
    EXPECT_EQ(1 + 14 % 4, Colors(0)[14]);
    application->Idle();
    std::vector<int> restart(15, 0);
    restart[0] = 1 + 15 % 4;
    EXPECT_EQ(restart, Colors(0)) << "index 0 darkens all and the colours run on";
    const std::vector<std::string> info = logger.MessagesAt(Level::Info);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "SetColor(3,4)"));
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "SetColor(0,4)"));
}

// Keys other than 0 do nothing; key 0 stops the program with every LED dark.
TEST_F(LedsApplicationTest, KeyZeroStopsWithAllLedsDark)
{
    application->Idle();
    application->Idle();
    auto& keys = application->AcceptedModules()[1]->Get<Features::KeysFeature>();
    keys.SetValue(*application->AcceptedModules()[1], 3, NotifyingModule::JustPressed);
    EXPECT_FALSE(application->_stop.load());
    keys.SetValue(*application->AcceptedModules()[1], 0, NotifyingModule::JustPressed);
    EXPECT_TRUE(application->_stop.load());
    EXPECT_EQ(std::vector<int>(15, 0), Colors(0));
    EXPECT_EQ(std::vector<int>(10, 0), Colors(1));
    EXPECT_EQ("SetColor(0)", logger.MessagesAt(Level::Info).back());
}

// Stopped before the first colour step: the stop changes and logs nothing.
TEST_F(LedsApplicationTest, StopBeforeTheFirstStepChangesNothing)
{
    const std::size_t before = logger.MessagesAt(Level::Info).size();
    application->Stop();
    EXPECT_EQ(before, logger.MessagesAt(Level::Info).size());
    EXPECT_EQ(std::vector<int>(15, 0), Colors(0));
}

// A module without LEDs is refused with its name and " without leds.".
TEST_F(LedsApplicationTest, ModuleWithoutLedsIsRefused)
{
    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> bare =
        Module::Create(std::move(communication),
                       std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
                       &IController::IgnoreButtonsUpdated, nullptr);
    EXPECT_FALSE(application->OnConnected(bare));
    EXPECT_EQ(bare->GetName() + " without leds.", logger.MessagesAt(Level::Info).back());
}
