// The OLED samples in-process: a panel of scripted USB modules with and without OLEDs, the program set up on it without Run and started, and what its modules' OLEDs and LEDs hold.
#pragma once

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/ModuleType.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Testing {

struct PanelModule
{
    const char* device;
    const char* product;
    Oru::DevireController::ModuleType type;
    uint8_t position;
    int keys;
};

// 20 icon slots and 15 LEDs.
inline const PanelModule TypeA{"a", "0x0000 TLI", Oru::DevireController::ModuleType::A_10Buttons, 14, 15};
// 14 icon slots and 12 LEDs.
inline const PanelModule TypeB{"b", "0x0002 TRI", Oru::DevireController::ModuleType::B_7Buttons, 10, 12};
// No OLED; 10 LEDs.
inline const PanelModule TypeE{"e", "0x0005 BRI", Oru::DevireController::ModuleType::E_10Buttons, 2, 10};

// `ProgramProbe` is a Probe of the program. The modules are added before
// Make; the program's waiter threads dispatch them.
template <class ProgramProbe>
class IconSampleFixture : public testing::Test
{
protected:
    using Module = Oru::DevireController::Module;

    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
    }

    libusb_device* Add(const PanelModule& module)
    {
        simulators[module.device] =
            std::make_shared<NotifyingModule>(PanelRecord(module.type, module.position), module.keys);
        return library->AddDevice(FakeUsbLibrary::Module(module.device, module.product), simulators[module.device]);
    }

    // The program with `words`, set up and started; its output dropped. A
    // nonzero `delay` shortens the pause of each pass (microseconds).
    void Make(std::vector<std::string> words, uint32_t delay = 1000)
    {
        arguments = std::make_unique<Arguments>(std::move(words));
        testing::internal::CaptureStdout();
        application = std::make_unique<ProgramProbe>(arguments->Count(), arguments->Vector());
        application->library = library;
        if (delay != 0)
            application->_delay = delay;
        const int initialized = application->Initialize();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(0, initialized);
        application->_controller->Start();
    }

    // The controller's module of `type`, accepted or not.
    std::shared_ptr<Module> Listed(Oru::DevireController::ModuleType type) const
    {
        for (const std::shared_ptr<Module>& module : *application->_controller) {
            if (module->GetType() == type)
                return module;
        }
        ADD_FAILURE() << "no module of type " << static_cast<int>(type);
        return nullptr;
    }

    static std::vector<uint16_t> Icons(const std::shared_ptr<Module>& module)
    {
        return module->Get<Oru::DevireController::Features::OledFeature>().GetIcons();
    }
    static std::vector<uint16_t> Alternates(const std::shared_ptr<Module>& module)
    {
        return module->Get<Oru::DevireController::Features::OledFeature>().GetAlternateIcons();
    }

    // The colours of every LED of `module` as system colours (-1 for others).
    static std::vector<int> Colors(const std::shared_ptr<Module>& module)
    {
        using Oru::DevireController::Features::SystemColor;
        const auto& leds = module->Get<Oru::DevireController::Features::ILedsFeature>();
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

    // `shown` in the first slots with the next numbers as alternates, the other slots of `count` empty.
    static std::pair<std::vector<uint16_t>, std::vector<uint16_t>> Filled(const std::vector<uint16_t>& shown,
                                                                          std::size_t count)
    {
        std::vector<uint16_t> icons(count, 0);
        std::vector<uint16_t> alternates(count, 0);
        for (std::size_t slot = 0; slot < shown.size() && slot < count; ++slot) {
            icons[slot] = shown[slot];
            alternates[slot] = static_cast<uint16_t>(shown[slot] + 1);
        }
        return {icons, alternates};
    }

    static std::pair<std::vector<uint16_t>, std::vector<uint16_t>> Slots(const std::shared_ptr<Module>& module)
    {
        return {Icons(module), Alternates(module)};
    }

    void Passes(int count)
    {
        for (int pass = 0; pass < count; ++pass)
            application->Idle();
    }

    RecordingLogger& logger = InstallLogger();
    StandardInputPipe input;
    std::unique_ptr<Arguments> arguments;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<ProgramProbe> application;
};

} // namespace Oru::Testing
