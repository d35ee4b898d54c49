// The input routes: queries and bodies turned into commands with tickets, the stop routes and the default timing routes.
#include "Oru/DevireController/TestDriver/Operations/InputOperation.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/TestDriver/Operations/Button.h"
#include "Oru/DevireController/TestDriver/Operations/IModules.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandManager.h"
#include "Oru/DevireController/Web/JsonParser.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/DevireController/Web/Split.h"
#include "Oru/DevireController/Web/ToInt.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Serialization/Json/JsonText.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

namespace Oru::DevireController {

using Communication::IConnection;
using std::chrono::milliseconds;

namespace {

// Turns HTTP requests for keys, jog and lever into numbered commands on a queue, and reads or
// changes the default timings kept by the command manager. A body is parsed and its timings are
// range-checked, the query adds to it or overrides it, and the resulting JSON value goes to the
// manager under a fresh ticket that the answer carries. Key requests append to the queue, while
// jog and lever requests clear it first. Parser and manager are swapped under one mutex, so a
// handler takes its own share of them. AddRoutes must come first: until then both are null and the
// handlers that need them fail with PreCondition.
const char* const DefaultDurationUri = "/defaultDuration";
const char* const DefaultDelayUri = "/defaultDelay";
const char* const DefaultModifierDelayUri = "/defaultModifierDelay";
const char* const AbortUri = "/abort";
const char* const NextUri = "/next";
const char* const KeyUri = "/key";
const char* const JogUri = "/jog";
const char* const RewindUri = "/rewind";
const char* const ForwardUri = "/forward";
const char* const LeverUri = "/lever";

constexpr int DefaultJogSpeed = 10;

// The pieces between plus signs, copied: the texts they come from are temporaries.
std::vector<std::string> Split(std::string_view text)
{
    const std::vector<std::string_view> pieces = Communication::Split(text, '+');
    return std::vector<std::string>(pieces.begin(), pieces.end());
}

// Looks at the first character only, so that a number with a unit gets through: "-5", "2s" and
// "500ms" count as numbers, "+5" and "fast" do not.
bool IsNumber(const std::string& text)
{
    return !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
}

// Brings a product worked out in long long back into int range: 3000000000 becomes 2147483647
// instead of overflowing.
int Clamped(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// A body's "duration" or "delay", when present, must be a number of milliseconds in range.
void CheckTiming(const Json::Value& value, const char* member, int lower, int upper)
{
    // An absent member is fine. The isObject test comes first because isMember may be asked of
    // objects only, and a body can parse to another kind of value.
    if (!value.isObject() || !value.isMember(member))
        return;
    const Json::Value& timing = value[member];
    // isNumeric must come first, as asDouble throws on a string that holds no number. Comparing as
    // double lets a huge or fractional number be judged without asInt, which throws outside the
    // int range. With [20,10000], 20 and 10000 pass, while 19.5 and the string "20" are refused.
    const bool inRange = timing.isNumeric() && timing.asDouble() >= lower && timing.asDouble() <= upper;
    if (inRange)
        return;
    std::string text = Oru::Wy::Core::JsonText::Write(timing);
    text.pop_back();
    throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition range",
                                                 "invalid " + std::string(member) + " " + text + " [" +
                                                     std::to_string(lower) + "," + std::to_string(upper) + "]");
}

} // namespace

InputOperation::InputOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules)
    : _logger(logger), _factory(factory), _modules(modules)
{
}

InputOperation::~InputOperation()
{
    std::shared_ptr<CommandManager> manager;
    std::shared_ptr<JsonParser> parser;
    {
        // The pointers are only moved out under the lock. The manager's thread ends after the lock
        // is released, so nobody waits on the mutex for it.
        Oru::Wy::Core::MutexLock lock(_mutex);
        manager = std::move(_commandManager);
        parser = std::move(_parser);
    }
    // The command manager ends before the parser.
    manager.reset();
}

void InputOperation::AddRoutes(Communication::IWebServer& server, const std::string& prefix)
{
    // Both objects are built before the lock is taken, so requests still running on the previous
    // pair are held up only for the two swaps.
    auto parser = std::make_shared<JsonParser>();
    auto manager = std::make_shared<CommandManager>(server.WebSocket(), _modules, _logger);
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        // After the swaps the locals hold the previous pair, or null on the first call, where the
        // resets below do nothing.
        std::swap(_parser, parser);
        std::swap(_commandManager, manager);
    }
    // The previous command manager drops its queue and ends here, unless a
    // request still holds it.
    manager.reset();
    parser.reset();

    // Registration comes last, so that the first request to arrive already finds a parser and a
    // manager.
    AddVariables(server, prefix);
    server.AddPostHandler(prefix + AbortUri, Route(&InputOperation::Abort));
    server.AddPostHandler(prefix + NextUri, Route(&InputOperation::Next));
    server.AddPostHandler(prefix + KeyUri, Route(&InputOperation::Key));
    server.AddPostHandler(prefix + JogUri, Route(&InputOperation::Jog));
    server.AddPostHandler(prefix + RewindUri, Route(&InputOperation::Rewind));
    server.AddPostHandler(prefix + ForwardUri, Route(&InputOperation::Forward));
    server.AddPostHandler(prefix + LeverUri, Route(&InputOperation::Lever));
}

void InputOperation::SetOwner(std::weak_ptr<const void> owner)
{
    _owner = std::move(owner);
    // A separate flag, because an empty weak pointer cannot tell "no owner was set" from "the
    // owner is gone", and Route treats the two differently.
    _owned = true;
}

// The owner is copied into the callback at registration, so a later SetOwner does not reach routes
// that exist already. The callback keeps a weak pointer: a shared one would keep the owner alive
// for as long as the server stores the route.
std::function<InputOperation::Response(IConnection&)> InputOperation::Route(Handler handler)
{
    if (!_owned)
        return [this, handler](IConnection& connection) { return (this->*handler)(connection); };
    return [this, handler, owner = _owner](IConnection& connection) {
        // A request that began before the owner went keeps it until it ends.
        const std::shared_ptr<const void> held = owner.lock();
        if (!held)
            throw Oru::Wy::Core::Exception::NotSupported(ORU_SOURCE_INFO, "The input routes are no longer served");
        return (this->*handler)(connection);
    };
}

void InputOperation::AddVariables(Communication::IWebServer& server, const std::string& prefix)
{
    // The GET and PATCH routes of one setting share a URI, which is why Remove lists each URI
    // once.
    server.AddGetHandler(prefix + DefaultDurationUri, Route(&InputOperation::GetDefaultDuration));
    server.AddGetHandler(prefix + DefaultDelayUri, Route(&InputOperation::GetDefaultDelay));
    server.AddGetHandler(prefix + DefaultModifierDelayUri, Route(&InputOperation::GetDefaultModifierDelay));
    server.AddPatchHandler(prefix + DefaultDurationUri, Route(&InputOperation::SetDefaultDuration));
    server.AddPatchHandler(prefix + DefaultDelayUri, Route(&InputOperation::SetDefaultDelay));
    server.AddPatchHandler(prefix + DefaultModifierDelayUri, Route(&InputOperation::SetDefaultModifierDelay));
}

InputOperation::Response InputOperation::GetDefaultDuration(IConnection& connection)
{
    return Default(connection, "duration", Manager()->GetDefaultDuration());
}

InputOperation::Response InputOperation::GetDefaultDelay(IConnection& connection)
{
    return Default(connection, "delay", Manager()->GetDefaultDelay());
}

InputOperation::Response InputOperation::GetDefaultModifierDelay(IConnection& connection)
{
    // Answers with the type "delay", the same as the plain default delay; the two differ only by
    // their URI.
    return Default(connection, "delay", Manager()->GetDefaultModifierDelay());
}

void InputOperation::Remove(Communication::IWebServer& server, const std::string& prefix)
{
    // Must name every URI that AddRoutes and AddVariables register; a route added there needs its
    // URI here too, or it stays behind.
    for (const char* uri : {DefaultDurationUri, DefaultDelayUri, DefaultModifierDelayUri, AbortUri, NextUri, KeyUri,
                            JogUri, RewindUri, ForwardUri, LeverUri})
        server.RemoveHandler(prefix + uri);
}

std::shared_ptr<CommandManager> InputOperation::GetCommandManager() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // Returns the pointer as it is, even null, for callers that may ask before AddRoutes; the
    // handlers go through Manager, which refuses null.
    return _commandManager;
}

std::shared_ptr<JsonParser> InputOperation::Parser() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    PRECONDITION(_parser);
    return _parser;
}

std::shared_ptr<CommandManager> InputOperation::Manager() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    PRECONDITION(_commandManager);
    // The copy is made while the lock is held, so the caller's share stays valid if AddRoutes
    // swaps the member right afterwards.
    return _commandManager;
}

InputOperation::Response InputOperation::Ticket(IConnection& connection, int ticket) const
{
    return _factory.CreateWorking(connection, std::to_string(ticket) + "\n", "text/plain");
}

int InputOperation::AddCommand(const Json::Value& value)
{
    // The increment comes before the read, so the first ticket is 1. One atomic step gives two
    // threads different numbers. A number drawn is spent even if queueing then fails.
    const int ticket = ++_ticket;
    Manager()->AddCommandToQueue(Command{ticket, value});
    return ticket;
}

int InputOperation::SetCommand(const Json::Value& value)
{
    // Clearing must come before queueing, otherwise the new command would be dropped with the old
    // ones.
    Manager()->ClearCommands();
    return AddCommand(value);
}

int InputOperation::Jog(Json::Value& value)
{
    // Overwrites any "inputKey" of the body, so a jog request cannot be aimed at another input.
    value["inputKey"] = "JogDialer";
    return SetCommand(value);
}

int InputOperation::Jog(Json::Value& value, int speed)
{
    value["speed"] = speed;
    return Jog(value);
}

// Looks the name up as an icon, then the icon as a button, then names that button's key. An icon
// in slot 4 of a 12-key module gives "Shift+F8". A name that is no icon, or an icon on no
// connected module, passes through as a key name.
std::string InputOperation::TranslateOperation(std::string_view name) const
{
    PRECONDITION(!name.empty());
    const int icon = GetIconIndex(name);
    if (icon >= 0) {
        const Button button = _modules.FindButton(icon);
        if (button.module)
            return GetKeyName(button);
    }
    return std::string(name);
}

int InputOperation::AddOperations(Json::Value& value, std::string_view operation)
{
    // The split follows the translation because one icon name can stand for a combination:
    // "Shift+F8" becomes the two keys "Shift" and "F8".
    return AddKeys(value, Split(TranslateOperation(operation)));
}

int InputOperation::AddKeys(Json::Value& value, const std::vector<std::string>& keys)
{
    // Stays 0 when there are no keys. Real tickets start at 1, so 0 belongs to no command.
    int ticket = 0;
    for (const std::string& key : keys) {
        // The same value is reused for each key with only "inputKey" replaced, so a body's
        // "duration" or "delay" applies to every key of a combination.
        value["inputKey"] = key;
        ticket = AddCommand(value);
    }
    return ticket;
}

Json::Value InputOperation::Body(IConnection& connection)
{
    return Parse(Communication::GetBody(connection));
}

Json::Value InputOperation::Parse(const std::string& body)
{
    // ParseRestRequest runs on the caller's own share of the parser, which lasts until the end of
    // this statement even if AddRoutes swaps it.
    Json::Value value = Parser()->ParseRestRequest(body);
    CheckTiming(value, "duration", MinTiming, MaxTiming);
    CheckTiming(value, "delay", MinTiming, MaxTiming);
    return value;
}

InputOperation::Response InputOperation::Key(IConnection& connection)
{
    const std::vector<std::string> action = Split(Communication::GetDecodedQuery(connection));
    const std::string body = Communication::GetBody(connection);
    // The inequality holds when exactly one of query and body is given; both together or neither
    // is refused before anything is queued.
    PRECONDITION(body.empty() != action.empty(), "Provide key name as ?param or json in body");
    int ticket = 0;
    if (!body.empty()) {
        Json::Value value = Parse(body);
        // A body without "inputKey" gives an empty name here, which TranslateOperation refuses.
        const std::string name = value["inputKey"].asString();
        ticket = AddOperations(value, name);
    } else {
        // Every piece is translated, and so checked, before the first is queued.
        std::vector<std::string> keys;
        for (const std::string& piece : action) {
            const std::vector<std::string> translated = Split(TranslateOperation(piece));
            keys.insert(keys.end(), translated.begin(), translated.end());
        }
        // Starts as null, so commands from the query carry a key name and no timing of their own.
        Json::Value value;
        ticket = AddKeys(value, keys);
    }
    return Ticket(connection, ticket);
}

InputOperation::Response InputOperation::Jog(IConnection& connection)
{
    Json::Value value = Body(connection);
    const std::string text = Communication::GetDecodedQuery(connection);
    // A query that does not start like a number is ignored here, and the body alone decides.
    if (IsNumber(text)) {
        // A trailing "s" makes the number a time instead of a speed: "2s" gives a duration of
        // 2000, "500ms" gives 500, and "-5" is a speed. The query is applied after the body, so it
        // replaces the body's member.
        if (text.back() == 's') {
            const long long n = Communication::ToInt(text);
            const bool millis = text.size() >= 2 && text[text.size() - 2] == 'm';
            value["duration"] = Clamped(millis ? n : n * 1000);
        } else {
            value["speed"] = Communication::ToInt(text);
        }
    }
    return Ticket(connection, Jog(value));
}

InputOperation::Response InputOperation::Rewind(IConnection& connection)
{
    Json::Value value = Body(connection);
    const std::string text = Communication::GetDecodedQuery(connection);
    int speed = -DefaultJogSpeed;
    // The query wins over the body's "speed", and without either the speed is -10. Both 5 and -5
    // end as -5.
    if (IsNumber(text) || value.isMember("speed")) {
        const int n = IsNumber(text) ? Communication::ToInt(text) : value["speed"].asInt();
        // Backwards whatever the sign; the most negative number stays as it is.
        speed = n > 0 ? -n : n;
    }
    return Ticket(connection, Jog(value, speed));
}

InputOperation::Response InputOperation::Forward(IConnection& connection)
{
    Json::Value value = Body(connection);
    const std::string text = Communication::GetDecodedQuery(connection);
    // Same precedence as Rewind: query, then body, then 10. The sign is kept, so a query of -5
    // stays -5.
    int speed = DefaultJogSpeed;
    if (IsNumber(text))
        speed = Communication::ToInt(text);
    else if (value.isMember("speed"))
        speed = value["speed"].asInt();
    return Ticket(connection, Jog(value, speed));
}

InputOperation::Response InputOperation::Lever(IConnection& connection)
{
    Json::Value value = Body(connection);
    value["inputKey"] = "TBar";
    const std::string text = Communication::GetDecodedQuery(connection);
    // Unlike in the jog routes, a query that is present must be a number, as ToInt fails with
    // PreCondition on other text and nothing is queued.
    if (!text.empty())
        value["targetValue"] = Communication::ToInt(text);
    // One insertion, so that lines of two requests do not interleave.
    std::cout << ("TBar" + value.toStyledString() + "\n") << std::flush;
    return Ticket(connection, SetCommand(value));
}

InputOperation::Response InputOperation::Next(IConnection& connection)
{
    // Leaves the waiting commands alone, in contrast to Abort.
    Manager()->StopCurrentCommand();
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

InputOperation::Response InputOperation::Abort(IConnection& connection)
{
    // One share serves both calls, so they reach the same manager even if AddRoutes swaps it in
    // between.
    const auto manager = Manager();
    // The queue is cleared before the running command is stopped; the other way round, the next
    // waiting command could start in between.
    manager->ClearCommands();
    manager->StopCurrentCommand();
    return _factory.CreateSuccess(connection, "OK", "text/plain");
}

namespace {

InputOperation::Response SetDefault(const Communication::ResponseFactory& factory, IConnection& connection,
                                    int lower, int upper, const char* message,
                                    const std::function<void(milliseconds)>& store)
{
    const std::string text = Communication::GetQuery(connection);
    const int n = Communication::ToInt(text);
    // Both bounds are allowed. With [20,10000], 19 is answered with 400 and "invalid duration 19
    // [20,10000]", and store is not called.
    if (n < lower || n > upper) {
        return factory.CreateClientFailure(
            connection, message + text + " [" + std::to_string(lower) + "," + std::to_string(upper) + "]",
            "text/plain", 400);
    }
    store(milliseconds(n));
    return factory.CreateSuccess(connection, "OK", "text/plain");
}

} // namespace

InputOperation::Response InputOperation::SetDefaultDuration(IConnection& connection)
{
    const auto manager = Manager();
    return SetDefault(_factory, connection, 20, 10000, "invalid duration ",
                      [&](milliseconds value) { manager->SetDefaultDuration(value); });
}

InputOperation::Response InputOperation::SetDefaultDelay(IConnection& connection)
{
    const auto manager = Manager();
    // The default delay may go down to 1 ms, while a delay given in a body must be at least
    // MinTiming, 20 ms.
    return SetDefault(_factory, connection, 1, 10000, "invalid delay ",
                      [&](milliseconds value) { manager->SetDefaultDelay(value); });
}

InputOperation::Response InputOperation::SetDefaultModifierDelay(IConnection& connection)
{
    const auto manager = Manager();
    return SetDefault(_factory, connection, 20, 10000, "invalid modifier delay ",
                      [&](milliseconds value) { manager->SetDefaultModifierDelay(value); });
}

InputOperation::Response InputOperation::Default(IConnection& connection, const char* type,
                                                 milliseconds value) const
{
    // Written by hand without escaping, which works because the callers pass plain literals as
    // type. A delay of 50 ms gives "_type" as "delay" and "value" as the bare number 50.
    return _factory.CreateSuccess(connection,
                                  "{\n\"_type\": \"" + std::string(type) + "\",\n\"value\": " +
                                      std::to_string(value.count()) + "}\n",
                                  "application/json");
}

} // namespace Oru::DevireController
