// The queue of injected input commands, the command thread that executes them, and their ticket and error events.
#pragma once

#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/Command.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandPause.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/StateManager.h"
#include "Oru/Wy/Core/Network/IWebSocketSender.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <ostream>
#include <string>

namespace Oru::DevireController {

class IModules;

// Owns the command thread: the constructor starts it and the destructor
// stops and joins it. The web server's worker threads queue commands, stop
// them and change the defaults; the command thread executes the commands in
// queue order and sends one event per command on "/controller/events".
class CommandManager
{
public:
    static constexpr const char* EventsRoute = "/controller/events";
    // The longest the idle command thread waits before it looks at its run flag again.
    static constexpr std::chrono::milliseconds IdleWait{50};

    // The three collaborators must outlive the command manager; the logger may be null.
    CommandManager(Oru::Wy::Core::IWebSocketSender& sender, IModules& modules, ILogger* logger);
    // Stop, then Wait; queued commands are dropped without events.
    ~CommandManager();

    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // Queues the command behind the others; CheckCommand's exception leaves
    // the queue as it was.
    // Threads: web.
    void AddCommandToQueue(Command command);
    // TestDriverException "Command must include \"inputKey\" " and the
    // styled value, for a value without that member.
    // Threads: any.
    static void CheckCommand(const Json::Value& value);
    // Drops every queued command without an event, then StopCurrentCommand.
    // Threads: web.
    void ClearCommands();
    // A lever ramp or a jog in progress ends at its next step; a key hold
    // and the pause after a key run to their end. The command still sends
    // its event.
    // Threads: web.
    void StopCurrentCommand();
    // StopCurrentCommand, and the command thread ends after the command in
    // progress, whose hold, pause or step period ends at once.
    // Threads: any.
    void Stop();
    // Until the command thread has ended.
    // Threads: the owner's.
    void Wait();

    // 1 ms at first.
    // Threads: any.
    std::chrono::milliseconds GetDefaultDuration() const { return _defaultDuration.load(); }
    // Threads: web.
    void SetDefaultDuration(std::chrono::milliseconds value) { _defaultDuration.store(value); }
    // 0 ms at first.
    // Threads: any.
    std::chrono::milliseconds GetDefaultDelay() const { return _defaultDelay.load(); }
    // Threads: web.
    void SetDefaultDelay(std::chrono::milliseconds value) { _defaultDelay.store(value); }
    // The pause after a modifier key whose command gives none; 0 ms at first.
    // Threads: any.
    std::chrono::milliseconds GetDefaultModifierDelay() const { return _defaultModifierDelay.load(); }
    // Threads: web.
    void SetDefaultModifierDelay(std::chrono::milliseconds value) { _defaultModifierDelay.store(value); }

private:
    void InitializeCommandThread();
    void CommandLoop();
    void ExecuteNextCommand(const Command& command);
    void ExecuteKey(const std::string& name, const Json::Value& value);
    void ExecuteKey(const std::string& name, std::chrono::milliseconds duration);
    int ExecuteLever(const Json::Value& value, std::chrono::milliseconds duration);
    int ExecuteJog(const Json::Value& value, std::chrono::milliseconds duration);
    std::chrono::milliseconds GetDuration(const Json::Value& value) const;
    void WaitDelay(std::chrono::milliseconds delay);
    std::ostream& PrintJson(std::ostream& out, const Command& command, const std::exception& error) const;

    Oru::Wy::Core::IWebSocketSender& _sender;
    IModules& _modules;
    ILogger* const _logger;
    Oru::Wy::Core::ConcurrentQueue<Command> _commands;
    // Atomic, like the two flags and the defaults below: each is written on
    // one thread and read on another. Cleared once, by Stop.
    std::atomic<bool> _running{true};
    // Set by the command thread while a command executes; StopCurrentCommand clears it.
    std::atomic<bool> _executing{false};
    std::future<void> _commandThread;
    // Ends the command thread's sleeps on Stop.
    CommandPause _pause;
    StateManager _stateManager;
    std::atomic<std::chrono::milliseconds> _defaultDuration{std::chrono::milliseconds(1)};
    std::atomic<std::chrono::milliseconds> _defaultDelay{std::chrono::milliseconds(0)};
    std::atomic<std::chrono::milliseconds> _defaultModifierDelay{std::chrono::milliseconds(0)};
};

} // namespace Oru::DevireController
