// The showcase sample in-process over the scripted USB bus with a recording logger: the icon walk with the LED walk beside it, its fixed delay, standing still without a connected OLED module, the stop on a key and the modules it refuses.
#include "LedsAndOleds/LedsAndOleds.h"

#include "Common/IconSampleFixture.h"

#include "Oru/DevireController/Fakes/FakeCommunication.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"

#include "support/FakeModuleInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::OledFeature;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::TypeA;
using Oru::Testing::TypeB;
using Oru::Testing::TypeE;
using Level = oru::logging::ILogger::Level;

namespace {

class ShowcaseProbe : public Oru::Testing::Probe<Sample::OledsApplication>
{
public:
    using Probe::Probe;
    using OledsApplication::_iconCount;
    using OledsApplication::_ledCount;
    using OledsApplication::Idle;
    using OledsApplication::Started;
};

class ShowcaseTest : public Oru::Testing::IconSampleFixture<ShowcaseProbe>
{
protected:
    // The LED walk's colours in the first LEDs (White, Red, Green, Blue, ...), the others of `count` dark.
    static std::vector<int> Walked(int lit, int count)
    {
        std::vector<int> colors(static_cast<std::size_t>(count), 0);
        for (int led = 0; led < lit && led < count; ++led)
            colors[static_cast<std::size_t>(led)] = 1 + led % 4;
        return colors;
    }
};

std::shared_ptr<Module> OledOnlyModule()
{
    auto communication = std::make_unique<Fakes::FakeCommunication>(1, PanelRecord(ModuleType::A_10Buttons, 14));
    const std::shared_ptr<Module> module =
        Module::Create(std::move(communication),
                       std::make_shared<Oru::Testing::FakeModuleInformation>(ModuleType::A_10Buttons, ModulePosition::Top),
                       &IController::IgnoreButtonsUpdated, nullptr);
    module->AddFeature(std::make_shared<OledFeature>(20, 0));
    return module;
}

} // namespace

// Each pass steps the icons and the colours together; the colours reach every
// LED module of the controller, also one refused for lacking an OLED, as the
// leds program's walk does; the LED index runs to the largest taken count.
TEST_F(ShowcaseTest, IconsAndColoursWalkTogether)
{
    Add(TypeA);
    Add(TypeB);
    Add(TypeE);
    Make({});
    ASSERT_EQ(2u, application->AcceptedModules().size());
    EXPECT_EQ(20, application->_iconCount.load());
    EXPECT_EQ(15, application->_ledCount.load());
    EXPECT_EQ(Walked(0, 15), Colors(Listed(TypeA.type))) << "dark from the connection";
    Passes(10);
    EXPECT_EQ(Filled({3, 4, 5, 6, 2, 3, 4, 5, 6, 2}, 20), Slots(Listed(TypeA.type)));
    EXPECT_EQ(Walked(10, 15), Colors(Listed(TypeA.type)));
    EXPECT_EQ(Walked(10, 12), Colors(Listed(TypeB.type)));
    EXPECT_EQ(Walked(10, 10), Colors(Listed(TypeE.type)));
    Passes(1);
    EXPECT_EQ(Walked(0, 10), Colors(Listed(TypeE.type))) << "LED 10 is beyond the refused module";
    Passes(4);
    std::vector<int> restart(15, 0);
    restart[0] = 1 + 15 % 4;
    Passes(1);
    EXPECT_EQ(restart, Colors(Listed(TypeA.type))) << "LED 0 darkens all and the colours run on";
    const std::vector<std::string> info = logger.MessagesAt(Level::Info);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "SetIcon(3,6)"));
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "SetColor(3,4)"));
}

// The icon range options are read before the framework's.
TEST_F(ShowcaseTest, ReadsTheIconRange)
{
    Add(TypeA);
    Make({"first", "4", "last", "5", "device", "A"});
    ASSERT_EQ(1u, application->AcceptedModules().size());
    Passes(3);
    EXPECT_EQ(Filled({4, 4, 4}, 20), Slots(Listed(TypeA.type)));
}

// The pause of each pass is 5000 µs, with or without the option "delay".
TEST_F(ShowcaseTest, DelayOptionHasNoEffect)
{
    Add(TypeA);
    Make({"delay", "20000"}, 0);
    EXPECT_EQ(5000u, application->_delay);
}

// A module marked disconnected is left out of the icon walk but not of the
// colour walk; with no connected OLED module left nothing advances.
TEST_F(ShowcaseTest, DisconnectedModulesStandStill)
{
    Add(TypeA);
    Add(TypeB);
    Add(TypeE);
    Make({});
    Passes(2);
    Listed(TypeA.type)->Disconnect();
    Passes(2);
    EXPECT_EQ(Filled({3, 4}, 20), Slots(Listed(TypeA.type)));
    EXPECT_EQ(Filled({3, 4, 5, 6}, 14), Slots(Listed(TypeB.type)));
    EXPECT_EQ(Walked(4, 15), Colors(Listed(TypeA.type)));

    Listed(TypeB.type)->Disconnect();
    const std::size_t logged = logger.Messages().size();
    Passes(3);
    EXPECT_EQ(Filled({3, 4, 5, 6}, 14), Slots(Listed(TypeB.type)));
    EXPECT_EQ(Walked(4, 10), Colors(Listed(TypeE.type)));
    EXPECT_EQ(logged, logger.Messages().size()) << "no step in these passes";
}

// Once the last OLED module left the bus, icons and colours stand still.
TEST_F(ShowcaseTest, StandsStillAfterTheLastOledModuleLeft)
{
    libusb_device* const oled = Add(TypeA);
    Add(TypeE);
    Make({});
    Passes(3);
    library->Unplug(oled);
    ASSERT_TRUE(Oru::Testing::WaitUntil([&] {
        application->Idle();
        for (const std::shared_ptr<Module>& module : *application->_controller) {
            if (module->Has<OledFeature>())
                return false;
        }
        return true;
    })) << "the unplugged module stayed listed";
    const std::vector<int> colors = Colors(Listed(TypeE.type));
    const std::size_t logged = logger.Messages().size();
    Passes(3);
    EXPECT_EQ(colors, Colors(Listed(TypeE.type)));
    EXPECT_EQ(logged, logger.Messages().size()) << "no step in these passes";
}

// Any key of a taken module stops the program; icons and LEDs keep their state.
TEST_F(ShowcaseTest, AnyKeyStops)
{
    Add(TypeA);
    Make({});
    Passes(2);
    const std::shared_ptr<Module> module = application->AcceptedModules().at(0);
    module->Get<Features::KeysFeature>().SetValue(*module, 9, NotifyingModule::JustPressed);
    EXPECT_TRUE(application->_stop.load());
    EXPECT_EQ(Filled({3, 4}, 20), Slots(module));
    EXPECT_EQ(Walked(2, 15), Colors(module));
}

// An OLED module without LEDs is refused with " without leds." after its
// slots were cleared and counted, so the program does not stop for it; a
// module without an OLED is refused with " without oled.".
TEST_F(ShowcaseTest, RefusesModulesWithoutOledOrLeds)
{
    Add(TypeE);
    Make({});
    EXPECT_TRUE(application->AcceptedModules().empty());
    const std::vector<std::string> info = logger.MessagesAt(Level::Info);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), Listed(TypeE.type)->GetName() + " without oled."));

    const std::shared_ptr<Module> bare = OledOnlyModule();
    bare->Get<OledFeature>().SetIcon(3, 9, 10);
    EXPECT_FALSE(application->OnConnected(bare));
    EXPECT_EQ(bare->GetName() + " without leds.", logger.MessagesAt(Level::Info).back());
    EXPECT_EQ(Filled({}, 20), Slots(bare));
    EXPECT_EQ(20, application->_iconCount.load());
    application->Started();
    EXPECT_FALSE(application->_stop.load());
}

// Without a module with icon slots the program stops once it started, with the Error line.
TEST_F(ShowcaseTest, StopsWithoutIconSlots)
{
    Add(TypeE);
    Make({});
    application->Started();
    EXPECT_TRUE(application->_stop.load());
    EXPECT_EQ(std::vector<std::string>{"no module with oled\n"}, logger.MessagesAt(Level::Error));
}
