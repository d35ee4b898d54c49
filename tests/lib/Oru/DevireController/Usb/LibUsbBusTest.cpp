// The USB bus over the installed libusb on a machine without USB devices: it opens, announces nothing and closes.
#include "Oru/DevireController/Communication/IBus.h"

#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Oru::DevireController;
using Oru::DevireController::Communication::IBus;
using Oru::DevireController::Communication::ICommunication;
using Level = oru::logging::ILogger::Level;

// libusb initialises here without a USB subsystem and reports hot-plug support; no module is found.
TEST(LibUsbBusTest, InitializeAndFinalizeWithoutModules)
{
    Oru::Testing::RecordingLogger logger(Level::Trace);
    Logger::SetInstance(&logger);
    int arrivals = 0;
    int removals = 0;
    {
        std::unique_ptr<IBus> bus = IBus::CreateUsb(0x04D8, 0xF04F);
        bus->SetCallback(
            [&arrivals](std::unique_ptr<ICommunication>&&, const std::shared_ptr<ModuleInformation>&) {
                ++arrivals;
                return false;
            },
            [&removals](void*) { ++removals; });
        EXPECT_EQ(0, bus->Initialize());
        EXPECT_EQ(0, bus->Initialize());
        bus->Enumerate(false);
        bus->Enumerate(true);
        bus->Finalize();
        EXPECT_EQ(0, bus->Initialize());
    }
    EXPECT_EQ(0, arrivals);
    EXPECT_EQ(0, removals);
    for (const auto& record : logger.Records())
        EXPECT_LT(record.level, Level::Warning) << record.message;
    Logger::SetInstance(nullptr);
}

// Any-id filters register as libusb's wild card, which libusb accepts.
TEST(LibUsbBusTest, AnyIdFiltersRegister)
{
    std::unique_ptr<IBus> bus = IBus::CreateUsb(0xFFFF, 0xFFFF, Usb::IUsbLibrary::Create());
    EXPECT_EQ(0, bus->Initialize());
}
