// The command loop, the dispatch of a command to the simulated input, and the ticket and error events.
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandManager.h"

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/TestDriverException.h"
#include "Oru/DevireController/Web/JsonEscape.h"
#include "Oru/Wy/Core/BaseException.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/StackInfo.h"

#include <sstream>
#include <string_view>
#include <utility>

namespace Oru::DevireController {

using Communication::WriteJsonEscaped;
using Oru::Wy::Core::BaseException;

namespace {

// The first frames are the capture itself and the exception's construction.
constexpr int FirstReportedFrame = 3;

// Selects the execution path of a command, and with it the parameters that are read: "targetValue"
// for Lever, "speed" for Jog, and "delay" for Key, whose name is looked up among the buttons.
enum class Kind
{
    Key,
    Lever,
    Jog,
};

// substr cuts at the end of a shorter text instead of throwing, so "Dia" compared with the prefix
// "Dial" is simply unequal.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Case-sensitive: "lever1" and "dialer" are key names.
Kind KindOf(std::string_view key)
{
    if (key == "lever" || key == "TBar" || StartsWith(key, "Lever"))
        return Kind::Lever;
    if (key == "dial" || StartsWith(key, "Dial") || StartsWith(key, "Jog"))
        return Kind::Jog;
    return Kind::Key;
}

std::string Printed(const Command& command)
{
    std::ostringstream text;
    command.Print(text);
    return text.str();
}

} // namespace

// _stateManager receives references to _executing and _pause, which the class declares before it,
// so both exist by then. The thread starts in the body, after every member is initialized, because
// the loop uses them at once.
CommandManager::CommandManager(Oru::Wy::Core::IWebSocketSender& sender, IModules& modules, ILogger* logger)
    : _sender(sender), _modules(modules), _logger(logger), _stateManager(_executing, _modules, _logger, _pause)
{
    InitializeCommandThread();
}

CommandManager::~CommandManager()
{
    Stop();
    Wait();
}

void CommandManager::InitializeCommandThread()
{
    // std::async's default policy may defer the loop until a wait that never comes.
    _commandThread = std::async(std::launch::async, [this] { CommandLoop(); });
}

void CommandManager::AddCommandToQueue(Command command)
{
    // Checked on the caller's thread, so the request that queues a command without a key gets the
    // exception itself rather than an error event later.
    CheckCommand(command.value);
    ORU_LOG_TRACE(_logger, "TestDriver: AddCommand: " << command.value.toStyledString());
    _commands.Push(command);
}

void CommandManager::CheckCommand(const Json::Value& value)
{
    if (!value.isMember("inputKey"))
        throw TestDriverException(ORU_SOURCE_INFO, "Command must include \"inputKey\" " + value.toStyledString());
}

void CommandManager::ClearCommands()
{
    // The queue is emptied before the current command is stopped. In the other order the command
    // thread could finish that command and start an old queued one, which sets _executing again.
    _commands.Clear();
    StopCurrentCommand();
    _commands.Wake();
}

void CommandManager::StopCurrentCommand()
{
    _executing.store(false);
}

void CommandManager::Stop()
{
    // The flags are cleared before the wake-ups, so that a thread woken from the queue or from a
    // sleep already finds _running false and leaves the loop.
    StopCurrentCommand();
    _running.store(false);
    _pause.Stop();
    _commands.Wake();
}

void CommandManager::Wait()
{
    // Waiting on a future without a shared state is undefined, hence the check. wait, unlike get,
    // leaves the future valid, so Wait may be called again.
    if (_commandThread.valid())
        _commandThread.wait();
}

void CommandManager::CommandLoop()
{
    const auto stopped = [this] { return !_running.load(); };
    while (_running.load()) {
        Command command;
        // _running is read again after the pop, so a command taken from the queue while a stop
        // arrives is dropped instead of executed. The stopped predicate and the IdleWait limit
        // keep an empty queue from holding the thread.
        if (_commands.TryPop(command, IdleWait, stopped) && _running.load())
            ExecuteNextCommand(command);
    }
    ORU_LOG_DEBUG(_logger, "CommandThread stopped");
}

void CommandManager::ExecuteNextCommand(const Command& command)
{
    // Raised for each command, because the lever ramp and the jog end as soon as they read false,
    // and an earlier StopCurrentCommand leaves it false.
    _executing.store(true);
    std::ostringstream event;
    try {
        const std::string key = command.value["inputKey"].asString();
        // Read before the dispatch, so a duration that cannot be converted to an int ends in an
        // error event before any input is simulated.
        const std::chrono::milliseconds duration = GetDuration(command.value);
        ORU_LOG_DEBUG(_logger, "TestDriver: " << Printed(command) << ' ' << duration.count() << "ms.");
        // Stays 0 for a key; a lever command replaces it with the lever's value and a jog with the
        // sum of its ticks. It becomes "value" in the ticket event.
        int result = 0;
        switch (KindOf(key)) {
        case Kind::Lever:
            result = ExecuteLever(command.value, duration);
            break;
        case Kind::Jog:
            result = ExecuteJog(command.value, duration);
            break;
        case Kind::Key:
            ExecuteKey(key, command.value);
            break;
        }
        event << "{\n\"_type\":\"ticket\",\n\"stamp\":\"" << FormatStamp(std::chrono::system_clock::now()) << "\",";
        command.PrintJson(event, result);
        event << "}";
        ORU_LOG_DEBUG(_logger, "TestDriver: " << Printed(command));
    } catch (const std::exception& e) {
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
        // Drops whatever part of the ticket event was already written, so that the client receives
        // one complete error document.
        event.str(std::string());
        PrintJson(event, command, e);
    } catch (...) {
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
        event.str(std::string());
        event << "{\"_type\": \"Error\", \"message\": \"Unknown\"" << "}";
    }
    try {
        _sender.Send(EventsRoute, event.str());
    } catch (...) {
        // The next command still runs.
        if (_logger != nullptr)
            Oru::Wy::Core::ExceptionLogger::LogStack(*_logger, std::current_exception(), __FILE__, __LINE__);
    }
    _executing.store(false);
}

void CommandManager::ExecuteKey(const std::string& name, const Json::Value& value)
{
    ExecuteKey(name, GetDuration(value));
    // The command's own "delay" wins over the default, even when it is 0 or negative. The pause
    // follows the release of the key, since the press above returns only after its hold.
    std::chrono::milliseconds delay =
        value.isMember("delay") ? std::chrono::milliseconds(value["delay"].asInt()) : _defaultDelay.load();
    if (IsModifier(name)) {
        // For a modifier a delay below 1 ms counts as none given. With "delay" 0 and a modifier
        // default of 20 ms, a modifier pauses 20 ms while another key returns at once.
        if (delay < std::chrono::milliseconds(1))
            delay = _defaultModifierDelay.load();
        if (delay == std::chrono::milliseconds::zero())
            return;
    } else if (delay <= std::chrono::milliseconds::zero()) {
        return;
    }
    WaitDelay(delay);
    ORU_LOG_TRACE(_logger, "TestDriver: " << value << " after delay " << delay.count() << "ms.");
}

void CommandManager::ExecuteKey(const std::string& name, std::chrono::milliseconds duration)
{
    // The lookup yields the slot and the module's type, and only the type is passed on:
    // OnJustPressed finds a module of that type again. Slots 6 and 7 both give key 3.
    const Button found = _modules.FindButton(std::string_view(name));
    const bool button = found.module != nullptr;
    PRECONDITION(button, "button not found " + name);
    // A button found by name counts two icon slots per key.
    _stateManager.OnJustPressed(name, found.slot / 2, duration, found.module->GetType());
}

int CommandManager::ExecuteLever(const Json::Value& value, std::chrono::milliseconds duration)
{
    // A missing "targetValue" reads as a null value, which asInt turns into 0, so the lever then
    // moves to 0.
    return _stateManager.Lever(value["targetValue"].asInt(), duration);
}

int CommandManager::ExecuteJog(const Json::Value& value, std::chrono::milliseconds duration)
{
    // A missing "speed" reads as 0 in the same way, and Jog returns 0 without turning the dial.
    return _stateManager.Jog(duration, value["speed"].asInt());
}

std::chrono::milliseconds CommandManager::GetDuration(const Json::Value& value) const
{
    if (value.isMember("duration"))
        return std::chrono::milliseconds(value["duration"].asInt());
    return _defaultDuration.load();
}

void CommandManager::WaitDelay(std::chrono::milliseconds delay)
{
    // Only a stop of the command manager ends the pause early.
    _pause.Sleep(delay);
}

std::ostream& CommandManager::PrintJson(std::ostream& out, const Command& command, const std::exception& error) const
{
    // The texts are escaped: a key name from a request must not add members
    // to an event that every client of the socket reads.
    out << "{\n\"_type\": \"Error\",\n\"message\": \"";
    WriteJsonEscaped(out, error.what());
    out << "\",\n";
    // The ticket and the parameters are repeated with the result 0, so a client can match the
    // error to the command it sent.
    command.PrintJson(out, 0);
    // Only a BaseException carries a stack. The member is left out for other exceptions, and the
    // closing brace below completes the document in both cases.
    if (const auto* base = dynamic_cast<const BaseException*>(&error)) {
        std::ostringstream stack;
        Oru::Wy::Core::StackInfo::Log(stack, BaseException::MostInnerBase(base)->GetStack(), FirstReportedFrame, "|",
                                      0);
        out << ",\n\"callstack\": \"";
        WriteJsonEscaped(out, stack.str());
        out << '"';
    }
    return out << "\n}\n";
}

} // namespace Oru::DevireController
