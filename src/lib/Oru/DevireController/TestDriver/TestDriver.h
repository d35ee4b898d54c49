// The test driver: the event socket "/controller/events", the input routes and the buttons documents pushed on the socket.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/TestDriver/ITestDriver.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/InputOperation.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace Oru::DevireController {

namespace Communication {
class IWebServer;
class ResponseFactory;
} // namespace Communication

class IModules;

// Initialize and Finalize run on the thread that switches test-driver mode
// (the program's thread, or a web-server worker for "/controller/auto");
// ButtonsUpdated on the thread that writes the modules; OnClientData on the
// worker of the client's connection; the command thread of the input routes
// sends its events on the same socket. The server's Send is their common point.
//
// Made through std::make_shared, the routes it registers hold a share of it
// while a request or a client's data runs on them, and do nothing once it is
// gone. Otherwise it must outlive its routes (Finalize before destruction).
class TestDriver : public ITestDriver, public std::enable_shared_from_this<TestDriver>
{
public:
    // Registers nothing. The collaborators must outlive the test driver.
    TestDriver(Communication::IWebServer& server, Communication::ResponseFactory& factory, IModules& modules,
               ILogger* logger);
    // Finalizes; the input routes' command thread ends with them.
    ~TestDriver() override;

    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // Threads: main, web.
    void Initialize() override;
    // Threads: main, web.
    void Finalize() override;
    // Only for a module with buttons: one document, with its list head,
    // written by printers of its own.
    // Threads: main.
    void ButtonsUpdated(const Module& module) override;

    // Adds "/controller/events" unless the server has it; an existing route and its clients stay.
    // Threads: main, web.
    void StartWebSocket();
    // Logs the client's address and the data's length; the data is not read. True keeps the connection.
    // Threads: web.
    bool OnClientData(Communication::IConnection& connection, int bits, char* data, std::size_t length);

    // Threads: any.
    const std::string& GetPrefix() const { return _prefix; }

private:
    Communication::IWebServer& _server;
    Communication::ResponseFactory& _responseFactory;
    IModules& _modules;
    ILogger* const _logger;
    const std::string _prefix;
    // With the default options, never changed: copied for each document, so
    // that documents written at once keep their own counters.
    const ButtonPrinter _printer;
    InputOperation _operation;
    // Set by the first Finalize after an Initialize. The controller finalises a driver it
    // stops, and a request still running may destroy it after a new driver took its routes:
    // the destructor's Finalize must not remove them.
    std::atomic<bool> _finalized{false};
};

} // namespace Oru::DevireController
