// The input routes: key, jog, rewind, forward and lever requests become commands, and the default timing of key commands.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Oru::DevireController {

namespace Communication {
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class CommandManager;
class IModules;
class JsonParser;

// AddRoutes and Remove run on the thread that sets the test driver up or
// takes it down; the routes run on the web server's worker threads, several
// at a time. Each input route answers 202 with the ticket of the last
// command it queued, before the command thread executes it.
class InputOperation : public Communication::IRouter
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The logger may be null. The factory and the lookup must outlive the object.
    InputOperation(ILogger* logger, Communication::ResponseFactory& factory, IModules& modules);
    // Ends the command manager (and its thread) first.
    ~InputOperation() override;

    InputOperation(const InputOperation&) = delete;
    InputOperation& operator=(const InputOperation&) = delete;

    // Makes a new parser and a new command manager sending to the server's
    // web sockets (a previous one drops its queue and ends), then registers
    // the six default routes (GET and PATCH) and POST abort, next, key, jog,
    // rewind, forward and lever under the prefix.
    // Threads: main.
    void AddRoutes(Communication::IWebServer& server, const std::string& prefix) override;
    // The command manager runs on until the object goes.
    // Threads: main.
    void Remove(Communication::IWebServer& server, const std::string& prefix) override;

    // Null before AddRoutes.
    // Threads: any.
    std::shared_ptr<CommandManager> GetCommandManager() const ORU_EXCLUDES(_mutex);

    // The routes that AddRoutes registers from now on hold a share of the
    // owner while a request runs on them; once the owner is gone they refuse
    // with NotSupported. Without an owner they reach this object directly,
    // which must then outlive its routes.
    // Threads: main.
    void SetOwner(std::weak_ptr<const void> owner);

    // Threads: web.
    Response Key(Communication::IConnection& connection);
    // Threads: web.
    Response Jog(Communication::IConnection& connection);
    // Threads: web.
    Response Rewind(Communication::IConnection& connection);
    // Threads: web.
    Response Forward(Communication::IConnection& connection);
    // Threads: web.
    Response Lever(Communication::IConnection& connection);
    // Threads: web.
    Response Next(Communication::IConnection& connection);
    // Threads: web.
    Response Abort(Communication::IConnection& connection);
    // Threads: web.
    Response GetDefaultDuration(Communication::IConnection& connection);
    // Threads: web.
    Response GetDefaultDelay(Communication::IConnection& connection);
    // Threads: web.
    Response GetDefaultModifierDelay(Communication::IConnection& connection);
    // Threads: web.
    Response SetDefaultDuration(Communication::IConnection& connection);
    // Threads: web.
    Response SetDefaultDelay(Communication::IConnection& connection);
    // Threads: web.
    Response SetDefaultModifierDelay(Communication::IConnection& connection);

    // The range of the durations and delays a body may give, in ms: a key
    // hold or pause cannot be cut short.
    static constexpr int MinTiming = 20;
    static constexpr int MaxTiming = 10000;

private:
    using Handler = Response (InputOperation::*)(Communication::IConnection&);

    // The route callback of `handler` on this object, holding the owner while it runs.
    std::function<Response(Communication::IConnection&)> Route(Handler handler);
    void AddVariables(Communication::IWebServer& server, const std::string& prefix);
    Response Ticket(Communication::IConnection& connection, int ticket) const;
    // The ticket of the queued command.
    int AddCommand(const Json::Value& value);
    int SetCommand(const Json::Value& value);
    int Jog(Json::Value& value);
    int Jog(Json::Value& value, int speed);
    // The key name or key combination that an icon name stands for on a
    // connected button, else the name unchanged.
    std::string TranslateOperation(std::string_view name) const;
    // The ticket of the last command queued.
    int AddOperations(Json::Value& value, std::string_view operation);
    // Queues one command per key name, all with the same other members.
    int AddKeys(Json::Value& value, const std::vector<std::string>& keys);
    // The body parsed into a command value, null when empty. A "duration" or
    // "delay" outside [MinTiming, MaxTiming] ms is PreCondition "PreCondition
    // range invalid duration <value> [20,10000]" (or "invalid delay ...").
    Json::Value Body(Communication::IConnection& connection);
    Json::Value Parse(const std::string& body);
    Response Default(Communication::IConnection& connection, const char* type,
                     std::chrono::milliseconds value) const;
    // The current parser and command manager; PreCondition before AddRoutes.
    std::shared_ptr<JsonParser> Parser() const ORU_EXCLUDES(_mutex);
    std::shared_ptr<CommandManager> Manager() const ORU_EXCLUDES(_mutex);

    ILogger* const _logger;
    Communication::ResponseFactory& _factory;
    IModules& _modules;
    // Guards the two pointers, which a second AddRoutes replaces while
    // requests run; a request keeps the ones it took until it ends.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<JsonParser> _parser ORU_GUARDED_BY(_mutex);
    std::shared_ptr<CommandManager> _commandManager ORU_GUARDED_BY(_mutex);
    // Set by SetOwner; read by AddRoutes on the same thread.
    std::weak_ptr<const void> _owner;
    bool _owned = false;
    // Atomic: worker threads draw tickets at once; each request answers the
    // ticket it drew last. Only grows.
    std::atomic<int> _ticket{0};
};

} // namespace Oru::DevireController
