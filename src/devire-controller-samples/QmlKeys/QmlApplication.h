// The QML keys sample: a Qt application that shows the connected modules, the last key, the lever and the dial, and cycles the key LEDs.
#pragma once

#include "MessageViewModel.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/Communication/PacketLoggerFlags.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QSharedPointer>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimerEvent;

namespace Oru::DevireController::Sample {

// One object per process, constructed on the stack in main.
//
// Threads: main runs construction, Run, every module's connected work, the
// ready callbacks, the input processing and the text handlers. One QThread per
// taken module (threaded mode) only waits for its module's input and posts the
// processing to main. The bus reports later arrivals on a module's thread; the
// connected handler posts their work to main and never waits for it. Stop runs
// on main or on the signal stopper's thread.
class QmlApplication : public QGuiApplication
{
    Q_OBJECT

public:
    using Level = oru::logging::ILogger::Level;

    // `argc` and `argv` must outlive the object. Throws PreCondition
    // "PreCondition !_instance" while another application exists; loads the
    // window.
    QmlApplication(int& argc, char** argv);
    ~QmlApplication() override;

    // Options, set-up, controller start, event loop and shut-down; the exit status.
    int Run();
    // Signals, controller, bus and module handling; 0, or throws.
    int Initialize();
    // Ends the module threads and refuses later arrivals; a second call only
    // waits again for the threads.
    // Threads: main, signal stopper.
    void Stop();
    void InitializeLogger();
    void InitializeSignalHandler();
    // Hands the stop to the signal stopper and ends the process by `sig`.
    // Threads: any, inside a signal handler.
    static void SignalHandler(int sig);

    void SetLogLevel(Level level);
    void IncrementLogLevel(int delta);
    void SetCommunicationFlags(Communication::PacketLoggerFlags flags);
    // Wraps the communication in a packet logger with the current flags.
    void LogPacket(std::unique_ptr<Communication::ICommunication>& communication);
    // Threads: bus.
    static bool AcceptWanted(const ModuleInformation& information);
    // Threads: bus.
    static bool AcceptFirst(const ModuleInformation& information);
    // Lights the key's LED while it is down.
    void KeyEvent(Module& module, const Features::KeyEventArgs& args, const char* text);
    void SetMessage(const std::string& text);

    MessageViewModel& Info() { return *_info; }
    MessageViewModel& Message() { return *_message; }
    MessageViewModel& Lever() { return *_lever; }
    MessageViewModel& Dial() { return *_dial; }
    QQmlApplicationEngine& Engine() { return _engine; }

signals:
    void KeyPressed(int index);
    void KeyReleased(int index);
    void LeverChanged(int value);
    void DialChanged(int delta, bool brake);

public slots:
    void OnAboutToQuit();
    void OnKeyPressed(int index);
    void OnKeyReleased(int index);
    void OnLeverChanged(int value);
    void OnDialChanged(int delta, bool brake);
    void OnKeyColourButtonClicked();

protected:
    virtual void Banner();
    // Wires the module's input; false leaves the module alone.
    // Threads: main.
    virtual bool OnConnected(const std::shared_ptr<Module>& module);
    // The module's start callback: its line and the module list with versions and states.
    // Threads: main.
    virtual void OnReady(Module& module);
    virtual void InitializeController();
    // The USB bus of vendor 0x04D8, any product. Tests put a scripted library here.
    virtual std::unique_ptr<Communication::IBus> CreateBus();
    // No-threads polling.
    void timerEvent(QTimerEvent* event) override;

    void RegisterKeys(Module& module);

    // Threads: main.
    std::vector<std::shared_ptr<Module>> TakenModules() const;
    // Threads: any.
    std::vector<QSharedPointer<QThread>> Threads() const;

    QQmlApplicationEngine _engine;
    MessageViewModel* _info;
    MessageViewModel* _message;
    MessageViewModel* _lever;
    MessageViewModel* _dial;
    // May stay null: the program installs no logger factory.
    Oru::Wy::Core::ILogger* _logger = nullptr;
    Level _packetLogLevel = Level::Trace;
    Communication::PacketLoggerFlags _communicationFlags = static_cast<Communication::PacketLoggerFlags>(0x923);
    std::unique_ptr<Communication::IBus> _bus;
    std::unique_ptr<IController> _controller;
    IController::Filter _accept;
    IController::Configure _configure;
    IController::Decorator _decorate;
    std::string _sampleName;
    // Set by Stop; read by every pass of every module thread.
    std::atomic<bool> _stopThreads{false};
    bool _useUsb = true;
    // The colour button's system colour, from Black (0); only main uses it.
    int _buttonColour = 0;
    bool _useThreads = true;

    // 0xFFFF: no type filter.
    static uint16_t _wantedType;
    // Counted up by AcceptFirst on the bus's threads, down on every removal.
    static std::atomic<int> _moduleCount;

private slots:
    // The modules that arrived on other threads, set up.
    // Threads: main.
    void ConnectArrivals();
    // The input of the modules whose threads found it pending, then their LED writes.
    // Threads: main.
    void ProcessPendingInput();

private:
    // The connected handler: at once on main, else posted there.
    // Threads: main, bus.
    void OnModuleConnected(const std::shared_ptr<Module>& module);
    // OnConnected, the start callback, the module list and the module's thread.
    // Threads: main.
    void ConnectModule(const std::shared_ptr<Module>& module);
    // The body of a module's thread: waits for the module's input and posts
    // its processing to main until the stop flag is set; blocks the stop signals.
    // Threads: keyview module thread.
    void WaitForInput(const std::weak_ptr<Module>& module);
    // Marked LED colours to the taken modules; a failure is logged.
    // Threads: main.
    void WriteModified();
    // Rebuilds _info from the controller's modules, with versions and states when `details`.
    void UpdateModuleList(bool details);
    // Runs Stop on the process's application, if any; on the stopper thread.
    static void StopInstance();
    static bool HasInstance();

    // The no-threads polling timer; 0 in threaded mode.
    int _pollTimer = 0;

    // Guards the taken modules, their threads and the stop mark: main appends,
    // Stop (main or the stopper) reads the threads and marks the stop, after
    // which nothing is appended. Held while a thread starts, never while a
    // thread is waited for or a module is called.
    mutable Oru::Wy::Core::Mutex _modulesMutex;
    std::vector<std::shared_ptr<Module>> _modules ORU_GUARDED_BY(_modulesMutex);
    std::vector<QSharedPointer<QThread>> _threads ORU_GUARDED_BY(_modulesMutex);
    bool _stopping ORU_GUARDED_BY(_modulesMutex) = false;
    int _endedThreads ORU_GUARDED_BY(_modulesMutex) = 0;

    // Guards what other threads hand to main: arrivals to set up, modules with
    // pending input. A leaf: held only to append or to take the lists.
    Oru::Wy::Core::Mutex _postedMutex;
    std::vector<std::shared_ptr<Module>> _arrivals ORU_GUARDED_BY(_postedMutex);
    std::vector<std::shared_ptr<Module>> _pendingInput ORU_GUARDED_BY(_postedMutex);

    // Guards _instance, which the stopper reads while the application is
    // constructed or destroyed; held while the stopper runs Stop, so that the
    // destructor waits for it. Taken before _modulesMutex.
    static Oru::Wy::Core::Mutex _instanceMutex;
    static QmlApplication* _instance ORU_GUARDED_BY(_instanceMutex);
};

// Sleeps `microseconds`.
void MicroSleep(int microseconds);

} // namespace Oru::DevireController::Sample
