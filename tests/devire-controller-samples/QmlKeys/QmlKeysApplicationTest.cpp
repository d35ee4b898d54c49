// The QML keys sample in-process over the scripted USB library: the window's texts, the key LEDs on the wire, both polling modes, later arrivals and the modules it leaves alone.
#include "QmlKeys/QmlApplication.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Features/ColorRgb.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/Wy/Core/Exception.h"

#include "support/FakeUsbLibrary.h"
#include "support/ModuleWaiter.h"
#include "support/NotifyingModule.h"
#include "support/StreamWrites.h"
#include "support/StressSetting.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using Oru::DevireController::Features::ColorRgb;
using Oru::DevireController::Features::SystemColor;
using Oru::DevireController::Sample::QmlApplication;
using Oru::Testing::FakeUsbLibrary;
using Oru::Testing::NotifyingModule;
using Oru::Testing::PanelRecord;
using Oru::Testing::StreamWrites;

namespace {

// The program on a scripted USB library, with what the tests look at opened.
class QmlKeysProbe : public QmlApplication
{
public:
    QmlKeysProbe(int& argc, char** argv, std::shared_ptr<FakeUsbLibrary> library)
        : QmlApplication(argc, argv), _library(std::move(library))
    {
    }

    using QmlApplication::_configure;
    using QmlApplication::_controller;
    using QmlApplication::OnConnected;
    using QmlApplication::TakenModules;
    using QmlApplication::Threads;

    // Called at the start of each OnConnected; may throw.
    std::function<void()> connecting;

protected:
    bool OnConnected(const std::shared_ptr<Module>& module) override
    {
        if (connecting)
            connecting();
        return QmlApplication::OnConnected(module);
    }

    std::unique_ptr<Communication::IBus> CreateBus() override
    {
        return Communication::IBus::CreateUsb(0x04D8, 0xFFFF, _library);
    }

private:
    std::shared_ptr<FakeUsbLibrary> _library;
};

// Runs the event loop (on this thread) until `done` holds, for up to five seconds.
bool SpinUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The colours of the last LED command of each group a module received, in group order.
std::vector<ColorRgb> ReceivedLeds(const NotifyingModule& module)
{
    std::map<uint8_t, NotifyingModule::Report> last;
    for (const NotifyingModule::Report& report : module.LedReports())
        last[report[1]] = report;
    std::vector<ColorRgb> colours;
    for (const auto& [group, report] : last) {
        for (std::size_t i = 3; i + 2 < report.size() && i < 3u + report[2]; i += 3)
            colours.push_back(ColorRgb{report[i], report[i + 1], report[i + 2]});
    }
    return colours;
}

ColorRgb Colour(SystemColor colour)
{
    return Features::SystemPalette::GetInstance()[colour];
}

bool Same(const ColorRgb& a, const ColorRgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// How many of the module's `count` LEDs it last received in `colour`; -1 when it received another number of LEDs.
int ReceivedIn(const NotifyingModule& module, SystemColor colour, std::size_t count)
{
    const std::vector<ColorRgb> colours = ReceivedLeds(module);
    if (colours.size() != count)
        return -1;
    int matching = 0;
    for (const ColorRgb& c : colours)
        matching += Same(c, Colour(colour)) ? 1 : 0;
    return matching;
}

std::string Version(const Module& module)
{
    std::ostringstream line;
    line << module.GetHandle() << ' ' << module.GetShortName() << ' ' << module.GetName() << " ver. 1.a.0.0 "
         << ModuleStateHelper::GetString(static_cast<int>(module.GetInformation()->GetState())) << '\n';
    return line.str();
}

// A record with firmware 1.10.0.0.
Oru::DevireController::Tessolan::ModuleInfoTessolan Record(ModuleType type, uint8_t position)
{
    auto record = PanelRecord(type, position);
    record.softwareVersion[2] = 1;
    record.softwareVersion[1] = 10;
    record.softwareVersion[0] = 0;
    return record;
}

class QmlKeysApplicationTest : public testing::Test
{
protected:
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(0, library->OpenHandles());
        EXPECT_TRUE(library->Faults().empty());
    }

    libusb_device* Add(const std::string& name, const char* product, ModuleType type, uint8_t position, int keys)
    {
        simulators[name] = std::make_shared<NotifyingModule>(Record(type, position), keys);
        return library->AddDevice(FakeUsbLibrary::Module(name, product), simulators[name]);
    }

    QmlKeysProbe& Make(const std::vector<std::string>& options = {})
    {
        words = {"keyview"};
        words.insert(words.end(), options.begin(), options.end());
        pointers.clear();
        for (std::string& word : words)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
        argc = static_cast<int>(words.size());
        application = std::make_unique<QmlKeysProbe>(argc, pointers.data(), library);
        return *application;
    }

    // Run with `scenario` inside the event loop, after the controller's start; the scenario's end quits.
    int RunWith(const std::function<void()>& scenario)
    {
        QTimer::singleShot(0, application.get(), [this, scenario] {
            scenario();
            application->quit();
        });
        return application->Run();
    }

    QObject* Named(const char* name) const
    {
        const QList<QObject*> roots = application->Engine().rootObjects();
        if (roots.isEmpty())
            return nullptr;
        if (roots.first()->objectName() == name)
            return roots.first();
        return roots.first()->findChild<QObject*>(name);
    }

    std::string Text(const char* name) const
    {
        QObject* object = Named(name);
        return object != nullptr ? object->property("text").toString().toStdString() : "<missing " + std::string(name) + ">";
    }

    // A mouse click in the middle of the item whose text is `text`.
    bool ClickText(const QString& text) const
    {
        const QList<QObject*> roots = application->Engine().rootObjects();
        if (roots.isEmpty())
            return false;
        for (QQuickItem* item : roots.first()->findChildren<QQuickItem*>()) {
            if (item->property("text").toString() != text || item->window() == nullptr)
                continue;
            const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QMouseEvent press(QEvent::MouseButtonPress, scene, scene, scene, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(item->window(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, scene, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(item->window(), &release);
            return true;
        }
        return false;
    }

    std::vector<std::string> words;
    std::vector<char*> pointers;
    int argc = 0;
    std::shared_ptr<FakeUsbLibrary> library = std::make_shared<FakeUsbLibrary>();
    std::map<std::string, std::shared_ptr<NotifyingModule>> simulators;
    std::unique_ptr<QmlKeysProbe> application;
};

} // namespace

// The window before any module: visible, with its initial texts.
TEST_F(QmlKeysApplicationTest, WindowShowsTheInitialTextsBeforeTheStart)
{
    Make();
    QObject* main = Named("main");
    ASSERT_NE(nullptr, main) << "the window was not loaded";
    EXPECT_TRUE(main->property("visible").toBool());
    EXPECT_EQ("Qml", main->property("title").toString().toStdString());
    EXPECT_EQ("modules", Text("modules"));
    EXPECT_EQ("press a key", Text("key"));
    EXPECT_EQ("lever", Text("lever"));
    EXPECT_EQ("dial", Text("dial"));
}

// A second application object is refused, and the first one stays usable.
TEST_F(QmlKeysApplicationTest, SecondApplicationIsRefused)
{
    Make();
    int count = 1;
    char name[] = "second";
    char* vector[] = {name, nullptr};
    try {
        QmlApplication second(count, vector);
        ADD_FAILURE() << "a second application was built";
    } catch (const Oru::Wy::Core::Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition !_instance", e.what());
    }
    EXPECT_EQ(application.get(), QCoreApplication::instance());
    EXPECT_EQ("press a key", Text("key"));
}

// A 10-key module: all LEDs Black on the wire at connection; key 3 shows its
// texts and lights its LED White, then Black; twelve clicks of the colour
// button leave every LED White; the list shows version and state; one
// thread, child of the application.
TEST_F(QmlKeysApplicationTest, KeysLightTheirLedsAndTheButtonCyclesTheColours)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Make();
    NotifyingModule& simulator = *simulators["e"];
    const int result = RunWith([&] {
        ASSERT_EQ(1u, application->TakenModules().size());
        const std::shared_ptr<Module> module = application->TakenModules()[0];
        EXPECT_EQ(Version(*module), Text("modules"));
        ASSERT_EQ(1u, application->Threads().size());
        EXPECT_EQ(application.get(), application->Threads()[0]->parent());
        EXPECT_EQ(10, ReceivedIn(simulator, SystemColor::Black, 10)) << "every LED Black at connection";
        ASSERT_TRUE(SpinUntil([&] { return simulator.Notifying(); }));

        simulator.SetKey(3, NotifyingModule::JustPressed);
        EXPECT_TRUE(SpinUntil([&] { return Text("key") == "Key 3 pressed"; })) << Text("key");
        EXPECT_TRUE(SpinUntil([&] { return ReceivedIn(simulator, SystemColor::White, 10) == 1; }));
        EXPECT_TRUE(module->Get<Features::ILedsFeature>().Is(3, SystemColor::White));
        simulator.SetKey(3, NotifyingModule::JustReleased);
        EXPECT_TRUE(SpinUntil([&] { return Text("key") == "Key 3 released"; })) << Text("key");
        EXPECT_TRUE(SpinUntil([&] { return ReceivedIn(simulator, SystemColor::Black, 10) == 10; }));

        for (int click = 0; click < 12; ++click)
            ASSERT_TRUE(ClickText("Cycle key colours"));
        EXPECT_TRUE(SpinUntil([&] { return ReceivedIn(simulator, SystemColor::White, 10) == 10; }))
            << "twelve clicks end on White";
    });
    EXPECT_EQ(0, result);
}

// The lever's position shows at connection and on every change; a dial turned back by two steps shows -2.
TEST_F(QmlKeysApplicationTest, LeverAndDialTexts)
{
    Add("c", "0x0003 BLI", ModuleType::C_TBar, 6, 5);
    Add("d", "0x0004 BRI", ModuleType::D_Jog, 2, 0);
    Make();
    const int result = RunWith([&] {
        ASSERT_EQ(2u, application->TakenModules().size());
        const std::shared_ptr<Module> tbar = application->TakenModules()[0];
        const std::shared_ptr<Module> jog = application->TakenModules()[1];
        auto& lever = dynamic_cast<Tessolan::Features::Lever&>(tbar->Get<Features::LeverFeature>());
        EXPECT_EQ("lever:" + std::to_string(lever.GetValue()), Text("lever"));
        EXPECT_EQ("dial", Text("dial")) << "no dial movement yet";
        lever.SetValue(*tbar, 0, 200);
        EXPECT_NE(0, lever.GetValue());
        EXPECT_EQ("lever:" + std::to_string(lever.GetValue()), Text("lever"));
        auto& dial = dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>());
        dial.SetValue(-2, false);
        EXPECT_EQ("dial:-2", Text("dial"));
        EXPECT_EQ(Version(*tbar) + Version(*jog), Text("modules"));
    });
    EXPECT_EQ(0, result);
}

// "--nothreads" with two modules: no module thread; the timer on the main
// thread still brings both modules' key presses to the texts.
TEST_F(QmlKeysApplicationTest, WithoutThreadsTheTimerPollsEveryModule)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Add("f", "0x0005 BRI", ModuleType::E_10Buttons, 3, 10);
    Make({"--nothreads"});
    const int result = RunWith([&] {
        ASSERT_EQ(2u, application->TakenModules().size());
        EXPECT_TRUE(application->Threads().empty());
        ASSERT_TRUE(SpinUntil([&] { return simulators["e"]->Notifying() && simulators["f"]->Notifying(); }));
        simulators["f"]->SetKey(3, NotifyingModule::JustPressed);
        EXPECT_TRUE(SpinUntil([&] { return Text("key") == "Key 3 pressed"; })) << Text("key");
        EXPECT_TRUE(SpinUntil([&] { return ReceivedIn(*simulators["f"], SystemColor::White, 10) == 1; }));
        simulators["e"]->SetKey(1, NotifyingModule::JustPressed);
        EXPECT_TRUE(SpinUntil([&] { return Text("key") == "Key 1 pressed"; })) << Text("key");
        simulators["e"]->SetKey(1, NotifyingModule::JustReleased);
        EXPECT_TRUE(SpinUntil([&] { return Text("key") == "Key 1 released"; })) << Text("key");
    });
    EXPECT_EQ(0, result);
}

// Option words that are not "--nothreads" leave the threads on.
TEST_F(QmlKeysApplicationTest, SingleDashAndUnknownOptionsKeepTheThreads)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Make({"-nothreads", "--unknown", "word"});
    const int result = RunWith([&] { EXPECT_EQ(1u, application->Threads().size()); });
    EXPECT_EQ(0, result);
}

// A module plugged in after the start is reported on a module's thread: it is
// set up on the main thread (its LEDs written Black, its thread a child of the
// application) without a Qt cross-thread warning, and is not started.
TEST_F(QmlKeysApplicationTest, LaterModuleIsSetUpOnTheMainThread)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Make();
    const int result = RunWith([&] {
        ASSERT_TRUE(SpinUntil([&] { return simulators["e"]->Notifying(); }));
        simulators["late"] = std::make_shared<NotifyingModule>(Record(ModuleType::E_10Buttons, 3), 10);
        library->Plug(FakeUsbLibrary::Module("late", "0x0005 BRI"), simulators["late"]);
        ASSERT_TRUE(SpinUntil([&] { return application->TakenModules().size() == 2; }));
        ASSERT_EQ(2u, application->Threads().size());
        EXPECT_EQ(application.get(), application->Threads()[1]->parent());
        EXPECT_TRUE(SpinUntil([&] { return ReceivedIn(*simulators["late"], SystemColor::Black, 10) == 10; }));
        EXPECT_EQ(Module::Created, application->TakenModules()[1]->GetRunState());
        EXPECT_FALSE(simulators["late"]->Notifying());
        // The first module still reaches the texts.
        simulators["e"]->SetKey(4, NotifyingModule::JustPressed);
        EXPECT_TRUE(SpinUntil([&] { return Text("key") == "Key 4 pressed"; })) << Text("key");
    });
    EXPECT_EQ(0, result);
}

// A module with keys and no LED feature: its keys update the texts and
// nothing throws; a module with none of keys, lever and dial is listed,
// not taken and gets no thread.
TEST_F(QmlKeysApplicationTest, ModulesWithoutLedsOrInputs)
{
    Add("k", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Add("n", "0x0005 BRI", ModuleType::E_10Buttons, 3, 10);
    Make();
    int configured = 0;
    application->_configure = [&configured](const std::shared_ptr<Module>& module) {
        // The first module gets keys only, the second no feature at all.
        if (configured++ == 0)
            module->AddFeature(std::make_shared<Features::KeysFeature>(10));
    };
    const int result = RunWith([&] {
        ASSERT_EQ(1u, application->TakenModules().size());
        EXPECT_EQ(1u, application->Threads().size());
        ASSERT_EQ(2, application->_controller->GetModuleCount());
        const std::shared_ptr<Module> keysOnly = application->TakenModules()[0];
        EXPECT_FALSE(keysOnly->Has<Features::ILedsFeature>());
        // The untaken module is listed; the taken one's start wrote the list.
        const std::string list = Text("modules");
        EXPECT_EQ(0u, list.find(Version(*keysOnly))) << list;
        std::ostringstream untaken;
        const std::shared_ptr<Module> bare = application->_controller->at(1);
        untaken << bare->GetHandle() << ' ' << bare->GetShortName() << ' ' << bare->GetName() << " ver. ";
        EXPECT_NE(std::string::npos, list.find(untaken.str())) << list;
        auto& keys = keysOnly->Get<Features::KeysFeature>();
        EXPECT_NO_THROW(keys.SetValue(*keysOnly, 2, NotifyingModule::JustPressed));
        EXPECT_EQ("Key 2 pressed", Text("key"));
        EXPECT_NO_THROW(keys.SetValue(*keysOnly, 2, NotifyingModule::JustReleased));
        EXPECT_EQ("Key 2 released", Text("key"));
    });
    EXPECT_EQ(0, result);
}

// An exception out of the module handling stays out of the bus's callback: that module is skipped, the next one is taken.
TEST_F(QmlKeysApplicationTest, FailingModuleIsSkipped)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Add("f", "0x0005 BRI", ModuleType::E_10Buttons, 3, 10);
    Make();
    int calls = 0;
    application->connecting = [&calls] {
        if (calls++ == 0)
            throw std::runtime_error("refused by the test");
    };
    const int result = RunWith([&] {
        EXPECT_EQ(2, calls);
        EXPECT_EQ(2, application->_controller->GetModuleCount());
        ASSERT_EQ(1u, application->TakenModules().size());
        EXPECT_EQ(application->_controller->at(1), application->TakenModules()[0]);
        EXPECT_EQ(1u, application->Threads().size());
    });
    EXPECT_EQ(0, result);
}

// Stress: modules unplugged and plugged again while their threads wait and
// keys of a steady module are pressed, then the stop; every thread ends and
// no transfer misuses the library.
TEST_F(QmlKeysApplicationTest, ModulesComeAndGoWhileKeysArePressedThenTheStop)
{
    const int cycles = Oru::Testing::StressSetting("ORU_STRESS_CYCLES", 10);
    Add("steady", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    std::vector<libusb_device*> plugged = {Add("r0", "0x0005 BRI", ModuleType::E_10Buttons, 3, 10),
                                           Add("r1", "0x0005 BRI", ModuleType::E_10Buttons, 4, 10)};
    Make();
    std::size_t expectedModules = 3;
    const int result = RunWith([&] {
        NotifyingModule& steady = *simulators["steady"];
        ASSERT_TRUE(SpinUntil([&] { return steady.Notifying(); }));
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const std::size_t slot = static_cast<std::size_t>(cycle) % plugged.size();
            library->Unplug(plugged[slot]);
            const std::string name = "c" + std::to_string(cycle);
            simulators[name] = std::make_shared<NotifyingModule>(Record(ModuleType::E_10Buttons, 5), 10);
            plugged[slot] = library->Plug(FakeUsbLibrary::Module(name, "0x0005 BRI"), simulators[name]);
            const int key = cycle % 10;
            steady.SetKey(key, NotifyingModule::JustPressed);
            ASSERT_TRUE(SpinUntil([&] { return Text("key") == "Key " + std::to_string(key) + " pressed"; }))
                << "cycle " << cycle << ": " << Text("key");
            steady.SetKey(key, NotifyingModule::JustReleased);
            ASSERT_TRUE(SpinUntil([&] { return Text("key") == "Key " + std::to_string(key) + " released"; }))
                << "cycle " << cycle << ": " << Text("key");
            ++expectedModules;
            ASSERT_TRUE(SpinUntil([&] { return application->TakenModules().size() == expectedModules; }))
                << "cycle " << cycle;
        }
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(expectedModules, application->Threads().size());
    for (const QSharedPointer<QThread>& thread : application->Threads())
        EXPECT_TRUE(thread->isFinished());
}

// Stop from another thread (as the signal stopper runs it) while the event
// loop runs: each module thread says goodbye once and ends.
TEST_F(QmlKeysApplicationTest, StopFromAnotherThreadEndsEveryModuleThread)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Add("f", "0x0005 BRI", ModuleType::E_10Buttons, 3, 10);
    Make();
    std::string errors;
    const int result = RunWith([&] {
        ASSERT_EQ(2u, application->Threads().size());
        ASSERT_TRUE(SpinUntil([&] { return simulators["e"]->Notifying(); }));
        testing::internal::CaptureStderr();
        std::thread stopper([&] { application->Stop(); });
        stopper.join();
        errors = testing::internal::GetCapturedStderr();
        for (const QSharedPointer<QThread>& thread : application->Threads())
            EXPECT_TRUE(SpinUntil([&] { return thread->isFinished(); }));
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ("Stopping thread\nStopping thread\n", errors);
}

// Catches a thread's line written in pieces ("Stopping threadStopping thread\n\n" when
// two threads stop at once): each module thread's stop line leaves in one write.
TEST_F(QmlKeysApplicationTest, EachModuleThreadsStopLineLeavesInOneWrite)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Add("f", "0x0005 BRI", ModuleType::E_10Buttons, 3, 10);
    Make();
    std::vector<std::string> pieces;
    const int result = RunWith([&] {
        ASSERT_EQ(2u, application->Threads().size());
        ASSERT_TRUE(SpinUntil([&] { return simulators["e"]->Notifying(); }));
        {
            StreamWrites writes(std::cerr);
            application->Stop();
            for (const QSharedPointer<QThread>& thread : application->Threads())
                EXPECT_TRUE(SpinUntil([&] { return thread->isFinished(); }));
            pieces = writes.Pieces();
        }
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ((std::vector<std::string>{"Stopping thread\n", "Stopping thread\n"}), pieces);
}

// Once the stop began, a module that arrives is connected by the controller
// but not taken. Without threads the timer still dispatches on the main
// thread, where the arrival is reported.
TEST_F(QmlKeysApplicationTest, ArrivalAfterTheStopIsNotTaken)
{
    Add("e", "0x0005 BRI", ModuleType::E_10Buttons, 2, 10);
    Make({"--nothreads"});
    const int result = RunWith([&] {
        ASSERT_TRUE(SpinUntil([&] { return simulators["e"]->Notifying(); }));
        application->Stop();
        simulators["late"] = std::make_shared<NotifyingModule>(Record(ModuleType::E_10Buttons, 4), 10);
        library->Plug(FakeUsbLibrary::Module("late", "0x0005 BRI"), simulators["late"]);
        ASSERT_TRUE(SpinUntil([&] { return application->_controller->GetModuleCount() == 2; }));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(1u, application->TakenModules().size());
        EXPECT_TRUE(simulators["late"]->LedReports().empty());
    });
    EXPECT_EQ(0, result);
}
