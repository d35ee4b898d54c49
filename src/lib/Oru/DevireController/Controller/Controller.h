// The controller: the module list, the arrival and removal paths, the fan-outs to the modules.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/ModuleList.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/Version.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <vector>

namespace Oru::DevireController {

namespace Communication {
class IRouter;
class IServerResponse;
class ResponseFactory;
} // namespace Communication

class IModules;
class ITestDriver;

// Threads: the program's thread creates, initialises, starts, writes and
// stops; the bus reports arrivals and removals on its own threads (the USB
// bus on a module's task-queue thread). The module list and the stored
// functions are guarded; a walk works on the list as it was when it began
// and never holds a lock while it calls into a module. A module is listed
// only once it is configured, so that no walk sees its features change.
//
// The bus's hooks reach the controller through a hook object that the
// destructor unhooks first; the modules keep their own copy of the
// buttons-updated function, which forwards to the test driver of the moment.
//
// Test-driver mode (the test driver present) is switched by the program's
// thread and by "/controller/auto" on a web-server worker; the switches are
// serialised by one lock. The routes the controller registers reach it
// through the same hook as the bus's calls.
class Controller : public IController
{
public:
    using Response = std::unique_ptr<Communication::IServerResponse>;

    // The port of the web server the controller makes itself.
    static constexpr int WebServerPort = 52720;

    Controller(ILogger* logger, bool testDriver, const std::shared_ptr<Communication::IWebServer>& webServer,
               const Oru::Wy::Core::Version& firmware, const Oru::Wy::Core::Version& hardware);
    // Unhooks the bus and the web routes (waiting for a call in progress on
    // another thread), finalises, stops serving (its own web server stops;
    // from a server the program passed in, the bundles it attached and
    // "/controller/auto" are removed), waits until no request holds a test
    // driver, and clears the process-wide logger holder when it still holds
    // this controller's logger.
    ~Controller() override;

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Threads: any.
    Oru::Wy::Core::Version GetVersion() const override;
    // Threads: bus.
    bool OnArrival(std::unique_ptr<Communication::ICommunication>&& communication,
                   const std::shared_ptr<ModuleInformation>& information) override;
    // Threads: bus.
    void OnRemoval(void* device) override;
    // Threads: main.
    void SetLeverFilter(const std::shared_ptr<IValueFilterProvider>& filter) override;
    // Threads: main.
    void SetDialFilter(const std::shared_ptr<IValueFilterProvider>& filter) override;
    // Threads: any.
    int GetModuleCount() const override;
    // Threads: any.
    std::shared_ptr<Module> at(int index) const override;
    // The iterators walk one version of the list.
    // Threads: any.
    const_iterator cbegin() const override { return _moduleList->begin(); }
    const_iterator cend() const override { return _moduleList->end(); }
    const_iterator begin() const override { return _moduleList->begin(); }
    const_iterator end() const override { return _moduleList->end(); }
    iterator begin() override { return _moduleList->begin(); }
    iterator end() override { return _moduleList->end(); }
    // Threads: main, web.
    void Accept(Features::FeaturesVisitor& visitor) override;
    void Accept(const Features::FeaturesVisitor& visitor) const override;
    // Stops, disconnects every module in list order and empties the list;
    // a second call finds nothing left.
    // Threads: main.
    void Finalize() override;
    // Starts every module (with notifications off in test-driver mode), then
    // waits for all of them in list order; the first failure is rethrown once
    // every module was waited for. Until Stop or Finalize, a module that
    // arrives later is started too, in the mode of that moment, by the next
    // write pass.
    // Threads: main.
    void Start() override;
    // Every LED black and every icon empty, then a write pass.
    // Threads: main.
    void ClearState() override;
    // Ends test-driver mode (the modules' notifications are not switched on
    // again, since the modules stop next), stops every module, then waits for
    // each; the modules stay listed.
    // Threads: main.
    void Stop() override;
    // Starts the modules that arrived since the controller was started and
    // waits for them (a failure is logged), then one write pass over every
    // module and the futures in order; the first failure of the pass is
    // rethrown and the futures after it are dropped.
    // Threads: main.
    void WriteModified() override;
    ModuleDelegate& Connected() override { return _connected; }
    ModuleDelegate& Disconnected() override { return _disconnected; }
    // Adds the feature set of the module's type unless it has features.
    // Threads: bus, main.
    bool DefaultConfigure(const std::shared_ptr<Module>& module) override;
    // Threads: main.
    void EnableHysteresis() override;
    // Has no effect.
    // Threads: any.
    void ToggleLedColors() override;
    // Threads: main.
    void SetBlinkInterval(uint16_t milliseconds) override;
    // Ends with InitializeTestDriver.
    // Threads: main.
    void ProtectedInitialize(Communication::IBus& bus, Filter filter, Decorator decorator,
                             Configure configure) override;

    // Makes the response factory, the module lookup, each web-service bundle
    // whose marker route ("/versions", "/controller/modules",
    // "/controller/palette") the server lacks (all three for a server of its
    // own) and, unless the program passed one in, the web server (port 52720,
    // the default directory, the default routes; not run), then attaches those
    // bundles. A bundle that cannot be made leaves no server and no route.
    // Threads: main, web.
    void StartWebServer() ORU_EXCLUDES(_modeMutex);
    // Ends test-driver mode, takes the public bundle off the server, stops and releases it.
    // Threads: main.
    void StopWebServer() ORU_EXCLUDES(_modeMutex);
    // Makes the test driver (its routes not yet registered) and switches the
    // modules' notifications off; nothing when it is on.
    // Threads: main, web.
    void StartTestDriver() ORU_EXCLUDES(_modeMutex);
    // Finalizes and releases the test driver and switches the modules'
    // notifications on; nothing when it is off.
    // Threads: main, web.
    void StopTestDriver() ORU_EXCLUDES(_modeMutex);
    // In test-driver mode: the test driver's routes, GET and PATCH
    // "/controller/auto", and the server run.
    // Threads: main.
    void InitializeTestDriver() ORU_EXCLUDES(_modeMutex);
    // Threads: any.
    bool IsTestDriverOn() const ORU_EXCLUDES(_modeMutex);
    // Whether test-driver mode is on, as a JSON document.
    // Threads: web.
    Response GetAuto(Communication::IConnection& connection) ORU_EXCLUDES(_modeMutex);
    // The query 0, "false" or "off" (any letter case) switches test-driver
    // mode off, anything else (an empty query too) on; on while on changes nothing.
    // Threads: web.
    Response SetAuto(Communication::IConnection& connection) ORU_EXCLUDES(_modeMutex);

    // Lists the module unless it is listed, configures it, gives the first
    // module the blink updater, announces it and hooks its error callback.
    // No input or output.
    // Threads: bus, main.
    void Connect(const std::shared_ptr<Module>& module);
    // The module disconnects itself and stops; it stays listed.
    // Threads: any.
    void Disconnect(const std::shared_ptr<Module>& module);
    // Disconnects the module and takes it off the list; nothing at the end.
    // Threads: any.
    void Remove(iterator position);
    void Remove(const std::shared_ptr<Module>& module);

    // The default filter: a module in state 0 (Unknown) or 4 (BootLoader)
    // is refused, the second with a Debug line; versions are not compared.
    // Threads: bus.
    bool AcceptAuto(const ModuleInformation& information) const;
    // Traces the communication's packets to this controller's logger at Trace.
    // Threads: bus.
    void LogPacketSize(std::unique_ptr<Communication::ICommunication>& communication) const;

private:
    class BusHook;
    class ButtonsRelay;
    struct LiveTestDrivers;

    void StartWebServerLocked() ORU_REQUIRES(_modeMutex);
    void StartTestDriverLocked() ORU_REQUIRES(_modeMutex);
    // `notifications` switches the modules' notifications on again.
    void StopTestDriverLocked(bool notifications) ORU_REQUIRES(_modeMutex);
    // Registers the bundle unless it is already attached to the server.
    void Attach(const std::shared_ptr<Communication::IRouter>& bundle) ORU_REQUIRES(_modeMutex);
    const Communication::ResponseFactory& Factory() const ORU_EXCLUDES(_modeMutex);
    // The route callback of `handler`, through the hook.
    WebHandlerCallback Route(Response (Controller::*handler)(Communication::IConnection&));

    void OnModuleError(const std::shared_ptr<Module>& module, int code);
    // Starts and waits for the modules that arrived while the controller was started.
    void StartArrivals() ORU_EXCLUDES(_arrivalsMutex);
    // Enables the hysteresis of every module but `reporting` that has it disabled.
    void EnableOtherHysteresis(const Module& reporting);

    const Oru::Wy::Core::Version _firmwareVersion;
    const Oru::Wy::Core::Version _hardwareVersion;
    ModuleDelegate _connected;
    ModuleDelegate _disconnected;
    // A module reported an error other than -4.
    ModuleDelegate _errors;
    // Shared with the buttons-updated function of every module.
    const std::shared_ptr<ButtonsRelay> _buttonsRelay;
    // Forwards to the relay; copied into every module.
    const ButtonsUpdatedCallback _buttonsUpdated;
    // Not owned; may be null.
    ILogger* const _logger;

    // Serialises the switches of test-driver mode and guards what they make
    // and use. Held while the web server adds, removes, starts or stops
    // routes and while the modules' notification switches are waited for:
    // taken before WebServer::_lifecycleMutex, the relay's lock and the
    // module list's lock, and never taken on a module's dispatching thread.
    mutable Oru::Wy::Core::Mutex _modeMutex;
    std::shared_ptr<Communication::IWebServer> _webServer ORU_GUARDED_BY(_modeMutex);
    // The controller made _webServer itself.
    bool _ownWebServer ORU_GUARDED_BY(_modeMutex) = false;
    // "/controller/auto" is registered on _webServer.
    bool _autoRoute ORU_GUARDED_BY(_modeMutex) = false;
    // Made once, kept as long as the controller.
    std::unique_ptr<IModules> _lookup ORU_GUARDED_BY(_modeMutex);
    std::unique_ptr<Communication::ResponseFactory> _responseFactory ORU_GUARDED_BY(_modeMutex);
    std::shared_ptr<Communication::IRouter> _publicServices ORU_GUARDED_BY(_modeMutex);
    std::shared_ptr<Communication::IRouter> _infoServices ORU_GUARDED_BY(_modeMutex);
    std::shared_ptr<Communication::IRouter> _designServices ORU_GUARDED_BY(_modeMutex);
    // The bundles this controller added to _webServer.
    std::vector<std::shared_ptr<Communication::IRouter>> _attached ORU_GUARDED_BY(_modeMutex);
    // Present exactly while test-driver mode is on; requests on its routes
    // hold further shares while they run.
    std::shared_ptr<ITestDriver> _testDriver ORU_GUARDED_BY(_modeMutex);
    // Counts the test drivers not yet destroyed, shared with their deleters.
    const std::shared_ptr<LiveTestDrivers> _liveTestDrivers;

    // Guards the filter handles and the three functions below, which the
    // program's thread sets while the bus's threads read them.
    mutable Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<IValueFilterProvider> _leverFilter ORU_GUARDED_BY(_mutex);
    std::shared_ptr<IValueFilterProvider> _dialFilter ORU_GUARDED_BY(_mutex);
    Filter _filter ORU_GUARDED_BY(_mutex);
    Decorator _decorate ORU_GUARDED_BY(_mutex);
    Configure _configure ORU_GUARDED_BY(_mutex);

    // Serialises the last step of Connect, which decides whether a module is
    // the first one and lists it, between arrivals on several bus threads.
    // Taken before the module list's own lock.
    Oru::Wy::Core::Mutex _connectMutex;
    // In order of connection; shared with the blink updater, which holds it weakly.
    const std::shared_ptr<ModuleList> _moduleList;
    // Atomic: set by the program's thread, read by arrivals on the bus's.
    std::atomic<uint16_t> _blinkInterval{1000};
    // Shared with the hooks handed to the bus.
    std::shared_ptr<BusHook> _busHook;
    // Atomic: set by Start and cleared by Stop on the program's thread, read
    // by arrivals on the bus's threads.
    std::atomic<bool> _started{false};
    // Guards the modules that arrived while the controller was started: an
    // arrival lists them on a bus thread (inside another module's transfer,
    // where none of their own transactions could complete), the next write
    // pass on the program's thread starts them. A leaf.
    Oru::Wy::Core::Mutex _arrivalsMutex;
    std::vector<std::weak_ptr<Module>> _arrivals ORU_GUARDED_BY(_arrivalsMutex);
};

} // namespace Oru::DevireController
