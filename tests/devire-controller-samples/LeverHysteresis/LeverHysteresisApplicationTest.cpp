// The hysteresis sample in-process over the scripted USB bus with a recording logger: raw positions at start, the filter toggle on the lever module's keys, and the end once the lever module left.
#include "LeverHysteresis/LeverHysteresis.h"

#include "Common/ApplicationProbe.h"
#include "Common/RecordingBackEnd.h"

#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Oru::DevireController;
using Oru::Testing::Arguments;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Level = oru::logging::ILogger::Level;

namespace {

class LeverProbe : public Oru::Testing::Probe<Sample::LeverApplication>
{
public:
    using Probe::Probe;
    using LeverApplication::Idle;
    using LeverApplication::OnDisconnected;
};

} // namespace

// Filter off at start: raw positions pass; a key switches both filters on (low
// positions become 0), the next key off again; once the lever module left, the
// next pass says so on standard error and stops.
TEST(LeverHysteresisApplicationTest, KeysToggleTheFiltersAndTheProgramEndsWithoutTheLever)
{
    Oru::Testing::RecordingLogger& logger = Oru::Testing::InstallLogger();
    Oru::Testing::StandardInputPipe input;
    Arguments arguments;
    auto library = std::make_shared<FakeUsbLibrary>();
    library->AddDevice(FakeUsbLibrary::Module("c", "0x0003 BLI"),
                       std::make_shared<NotifyingModule>(PanelRecord(ModuleType::C_TBar, 6), 5));
    library->AddDevice(FakeUsbLibrary::Module("e", "0x0005 BRI"),
                       std::make_shared<NotifyingModule>(PanelRecord(ModuleType::E_10Buttons, 2), 10));
    testing::internal::CaptureStdout();
    auto application = std::make_unique<LeverProbe>(arguments.Count(), arguments.Vector());
    application->library = library;
    const int initialized = application->Initialize();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, initialized);
    ASSERT_EQ(2u, application->AcceptedModules().size()) << "every module is taken";
    const std::shared_ptr<Module> tbar = application->AcceptedModules()[0];
    const std::shared_ptr<Module> other = application->AcceptedModules()[1];
    auto& lever = dynamic_cast<Tessolan::Features::Lever&>(tbar->Get<Features::LeverFeature>());
    auto& keys = tbar->Get<Features::KeysFeature>();
    EXPECT_EQ(20, lever.GetNotificationPeriod());
    EXPECT_FALSE(application->_leverFiltering);
    const std::string prefix = tbar->GetInformation()->GetShortName() + ":";

    lever.SetValue(*tbar, 0, 10);
    EXPECT_EQ(prefix + "10", logger.MessagesAt(Level::Info).back());
    keys.SetValue(*tbar, 1, NotifyingModule::JustPressed);
    EXPECT_TRUE(application->_leverFiltering);
    EXPECT_TRUE(application->_dialFiltering);
    lever.SetValue(*tbar, 0, 12);
    EXPECT_EQ(prefix + "0", logger.MessagesAt(Level::Info).back());
    keys.SetValue(*tbar, 1, NotifyingModule::JustReleased);
    EXPECT_TRUE(application->_leverFiltering) << "a release does nothing";
    keys.SetValue(*tbar, 2, NotifyingModule::JustPressed);
    EXPECT_FALSE(application->_leverFiltering);
    EXPECT_FALSE(application->_dialFiltering);

    application->OnDisconnected(*other);
    testing::internal::CaptureStderr();
    application->Idle();
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "another module's departure changes nothing";
    EXPECT_FALSE(application->_stop.load());
    application->OnDisconnected(*tbar);
    testing::internal::CaptureStderr();
    application->Idle();
    EXPECT_EQ("no lever module connected\n", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(application->_stop.load());
    application.reset();
    EXPECT_EQ(0, library->OpenHandles());
}
