// Accepting, configuring and removing modules, and the start, write and stop fan-outs.
#include "Oru/DevireController/Controller/Controller.h"

#include "Oru/DevireController/Communication/CivetWeb/IRouter.h"
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/DesignWebServices.h"
#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Communication/InfoWebServices.h"
#include "Oru/DevireController/Communication/PacketLogger.h"
#include "Oru/DevireController/Communication/PacketLoggerFlags.h"
#include "Oru/DevireController/Communication/PublicWebServices.h"
#include "Oru/DevireController/Controller/DialFilterProvider.h"
#include "Oru/DevireController/Controller/LeverFilterProvider.h"
#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/ModuleState.h"
#include "Oru/DevireController/Features/BlinkUpdaterFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Features/HysteresisFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"
#include "Oru/DevireController/Tessolan/ModuleTessolan.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/DevireController/TestDriver/TestDriver.h"
#include "Oru/DevireController/Web/DecodeUrl.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <future>
#include <ios>
#include <vector>

namespace Oru::DevireController {

using Oru::Wy::Core::MutexLock;

// What the bus's hooks reach the controller through. Unhook ends new calls
// and waits for the calls in progress on other threads; the mutex is never
// held while a call runs.
class Controller::BusHook
{
public:
    explicit BusHook(Controller& controller) : _controller(&controller) {}

    // Runs `call` with the controller unless it was unhooked; `otherwise` is the result then.
    template <class Call, class Result>
    Result Invoke(Call&& call, Result otherwise) ORU_EXCLUDES(_mutex)
    {
        Controller* controller = nullptr;
        {
            MutexLock lock(_mutex);
            if (_controller == nullptr)
                return otherwise;
            controller = _controller;
            ++_calls;
        }
        ++CallDepth();
        struct End
        {
            BusHook& hook;
            ~End()
            {
                --CallDepth();
                {
                    MutexLock lock(hook._mutex);
                    --hook._calls;
                }
                hook._ended.notify_all();
            }
        } end{*this};
        return call(*controller);
    }

    // A call in progress on the unhooking thread itself is not waited for.
    void Unhook() ORU_EXCLUDES(_mutex)
    {
        const int own = CallDepth();
        MutexLock lock(_mutex);
        _controller = nullptr;
        lock.Wait(_ended, [this, own]() ORU_REQUIRES(_mutex) { return _calls <= own; });
    }

private:
    // The hook calls the calling thread is inside, of any controller.
    static int& CallDepth()
    {
        static thread_local int depth = 0;
        return depth;
    }

    // Guards the controller pointer and the number of calls in progress.
    Oru::Wy::Core::Mutex _mutex;
    std::condition_variable _ended;
    Controller* _controller ORU_GUARDED_BY(_mutex);
    int _calls ORU_GUARDED_BY(_mutex) = 0;
};

// Where every module's buttons-updated function leads: the test driver of
// the moment, or nothing while test-driver mode is off. The test driver is
// called outside the lock, on a share taken under it.
class Controller::ButtonsRelay
{
public:
    void Set(std::shared_ptr<ITestDriver> target) ORU_EXCLUDES(_mutex)
    {
        // The previous target is released after the lock.
        MutexLock lock(_mutex);
        _target.swap(target);
    }

    void Forward(const Module& module) ORU_EXCLUDES(_mutex)
    {
        std::shared_ptr<ITestDriver> target;
        {
            MutexLock lock(_mutex);
            target = _target;
        }
        if (target)
            target->ButtonsUpdated(module);
        else
            IController::IgnoreButtonsUpdated(module);
    }

private:
    Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<ITestDriver> _target ORU_GUARDED_BY(_mutex);
};

// The number of test drivers not yet destroyed: a request that ran on one
// may release it last, on a web-server worker.
struct Controller::LiveTestDrivers
{
    Oru::Wy::Core::Mutex mutex;
    std::condition_variable ended;
    int count ORU_GUARDED_BY(mutex) = 0;
};

namespace {

const char* const AutoUri = "/controller/auto";
// A server that answers one of these already has that web-service bundle.
const char* const PublicMarkerUri = "/versions";
const char* const InfoMarkerUri = "/controller/modules";
const char* const DesignMarkerUri = "/controller/palette";

// The texts that switch test-driver mode off: 0, "false" and "off" in any letter case.
bool IsOffValue(const std::string& value)
{
    if (value == "0")
        return true;
    std::string lower = value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "false" || lower == "off";
}

// Waits for every future in order; the first failure is rethrown after the last wait.
void WaitForAll(std::vector<std::future<void>>& futures)
{
    std::exception_ptr first;
    for (std::future<void>& future : futures) {
        if (!future.valid())
            continue;
        try {
            future.get();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// Hands the filter to the feature F of every module that has one.
template <class F>
void SetFilterOf(const ModuleList& modules, const IValueFilterProvider* filter)
{
    for (const std::shared_ptr<Module>& module : modules) {
        if (module->Has<F>())
            module->Get<F>().SetFilter(filter);
    }
}

} // namespace

Controller::Controller(ILogger* logger, bool testDriver, const std::shared_ptr<Communication::IWebServer>& webServer,
                       const Oru::Wy::Core::Version& firmware, const Oru::Wy::Core::Version& hardware)
    : _firmwareVersion(firmware),
      _hardwareVersion(hardware),
      _buttonsRelay(std::make_shared<ButtonsRelay>()),
      _buttonsUpdated([relay = _buttonsRelay](const Module& module) { relay->Forward(module); }),
      _logger(logger),
      _webServer(webServer),
      _liveTestDrivers(std::make_shared<LiveTestDrivers>()),
      _leverFilter(std::make_shared<LeverFilterProvider>()),
      _dialFilter(std::make_shared<DialFilterProvider>()),
      _filter(&IController::AcceptAll),
      _decorate(&IController::NoDecoration),
      _moduleList(std::make_shared<ModuleList>()),
      _busHook(std::make_shared<BusHook>(*this))
{
    Logger::SetInstance(logger);
    if (!testDriver)
        return;
    try {
        StartTestDriver();
    } catch (...) {
        // No destructor runs for a constructor that throws.
        Logger::ResetInstance(_logger);
        throw;
    }
}

Controller::~Controller()
{
    _busHook->Unhook();
    try {
        Finalize();
    } catch (const std::exception& e) {
        ORU_LOG_ERROR(_logger, "Controller::~Controller " << e.what());
    }
    try {
        MutexLock lock(_modeMutex);
        if (_webServer && _ownWebServer) {
            // Returns once civetweb's workers have ended: no route of this controller runs any more.
            _webServer->Stop();
        } else if (_webServer) {
            for (const auto& bundle : _attached)
                bundle->Remove(*_webServer, "");
            if (_autoRoute)
                _webServer->RemoveHandler(AutoUri);
        }
        _attached.clear();
        _webServer.reset();
    } catch (const std::exception& e) {
        ORU_LOG_ERROR(_logger, "Controller::~Controller " << e.what());
    }
    // A request still running on a removed route of a test driver holds it,
    // and it refers to the lookup and the response factory.
    {
        MutexLock lock(_liveTestDrivers->mutex);
        lock.Wait(_liveTestDrivers->ended, [this]() ORU_REQUIRES(_liveTestDrivers->mutex) {
            return _liveTestDrivers->count == 0;
        });
    }
    Logger::ResetInstance(_logger);
}

Oru::Wy::Core::Version Controller::GetVersion() const
{
    static const Oru::Wy::Core::Version version(1, 0, 0, 0);
    return version;
}

void Controller::ProtectedInitialize(Communication::IBus& bus, Filter filter, Decorator decorator,
                                     Configure configure)
{
    if (IsTestDriverOn())
        ORU_LOG_INFO(_logger, "Controller::Initialize in TestDriver mode");
    else
        ORU_LOG_TRACE(_logger, "Controller::Initialize");
    {
        MutexLock lock(_mutex);
        if (filter) {
            _filter = std::move(filter);
        } else {
            ORU_LOG_TRACE(_logger, "AcceptAuto = accept module in ready state\n  with firmware >= "
                                       << std::hex << _firmwareVersion << "\n  and hardware >=" << _hardwareVersion);
            _filter = [this](const ModuleInformation& information) { return AcceptAuto(information); };
        }
        if (decorator) {
            _decorate = std::move(decorator);
        } else {
            ORU_LOG_TRACE(_logger, "No communication logging.");
            _decorate = &IController::NoDecoration;
        }
        if (configure) {
            _configure = std::move(configure);
        } else {
            ORU_LOG_TRACE(_logger, "Default module configuration");
            _configure = [this](const std::shared_ptr<Module>& module) { DefaultConfigure(module); };
        }
    }
    const std::shared_ptr<BusHook> hook = _busHook;
    bus.SetCallback(
        [hook](std::unique_ptr<Communication::ICommunication>&& communication,
               const std::shared_ptr<ModuleInformation>& information) {
            return hook->Invoke(
                [&](Controller& controller) { return controller.OnArrival(std::move(communication), information); },
                false);
        },
        [hook](void* device) {
            hook->Invoke(
                [device](Controller& controller) {
                    controller.OnRemoval(device);
                    return true;
                },
                false);
        });
    InitializeTestDriver();
}

bool Controller::AcceptAuto(const ModuleInformation& information) const
{
    const ModuleState state = information.GetState();
    if (state == ModuleState::BootLoader) {
        ORU_LOG_DEBUG(_logger, information.GetName() << " not ready, state = " << static_cast<int>(state));
        return false;
    }
    return static_cast<int>(state) > static_cast<int>(ModuleState::Unknown);
}

bool Controller::OnArrival(std::unique_ptr<Communication::ICommunication>&& communication,
                           const std::shared_ptr<ModuleInformation>& information)
{
    Filter filter;
    Decorator decorate;
    {
        MutexLock lock(_mutex);
        PRECONDITION(_filter);
        PRECONDITION(_decorate);
        PRECONDITION(_configure);
        PRECONDITION(_buttonsUpdated);
        filter = _filter;
        decorate = _decorate;
    }
    if (!filter(*information))
        return false;
    decorate(communication);

    std::shared_ptr<Module> module;
    if (std::dynamic_pointer_cast<Tessolan::ModuleInformationTessolan>(information))
        module = Tessolan::ModuleTessolan::Create(std::move(communication), information, _buttonsUpdated, _logger);
    else
        module = Module::Create(std::move(communication), information, _buttonsUpdated, _logger);
    if (module)
        Connect(module);
    return true;
}

void Controller::Connect(const std::shared_ptr<Module>& module)
{
    Configure configure;
    {
        MutexLock lock(_mutex);
        PRECONDITION(_configure);
        configure = _configure;
    }
    // Configured before it is listed: the walks of the program's and the
    // web server's threads never see its features change, and a module
    // whose configuration throws is never listed.
    const bool listed = _moduleList->Contains(module);
    if (!listed)
        module->OnInputChanged += [this](Module& reporting) { EnableOtherHysteresis(reporting); };
    configure(module);
    bool first = false;
    {
        MutexLock lock(_connectMutex);
        first = _moduleList->Size() == (listed ? 1 : 0);
        if (first)
            module->AddFeature(std::make_shared<Features::BlinkUpdaterFeature>(_moduleList));
        if (!listed)
            _moduleList->Add(module);
    }
    if (first)
        module->SetBlinkInterval(_blinkInterval.load());
    _connected(module);
    // Weak: the module owns its callbacks, so a strong handle would keep it alive forever.
    const std::weak_ptr<Module> weak = module;
    module->OnError += [this, weak](Module& /*reporter*/, int code) {
        if (const std::shared_ptr<Module> strong = weak.lock())
            OnModuleError(strong, code);
    };
    // Started by the next write pass, not here: this thread may be inside
    // another module's transfer, and it still dispatches the new module.
    if (_started.load()) {
        MutexLock lock(_arrivalsMutex);
        _arrivals.push_back(weak);
    }
}

void Controller::OnModuleError(const std::shared_ptr<Module>& module, int code)
{
    if (code == Communication::CommunicationError::NoDevice) {
        Disconnect(module);
        return;
    }
    ORU_LOG_ERROR(_logger, module->GetInformation()->GetShortName() << " code " << code);
    _errors(module);
}

void Controller::EnableOtherHysteresis(const Module& reporting)
{
    for (const std::shared_ptr<Module>& module : *_moduleList) {
        if (module.get() == &reporting || !module->Has<Features::HysteresisFeature>())
            continue;
        auto& hysteresis = module->Get<Features::HysteresisFeature>();
        if (!hysteresis.IsEnabled())
            hysteresis.Enable();
    }
}

void Controller::Disconnect(const std::shared_ptr<Module>& module)
{
    module->Disconnect();
    _disconnected(module);
}

void Controller::OnRemoval(void* device)
{
    for (const std::shared_ptr<Module>& module : *_moduleList) {
        if (module->HasDevice(device)) {
            Remove(module);
            return;
        }
    }
}

void Controller::Remove(iterator position)
{
    if (position == end())
        return;
    const std::shared_ptr<Module> module = *position;
    Disconnect(module);
    _moduleList->Remove(module);
}

void Controller::Remove(const std::shared_ptr<Module>& module)
{
    Remove(std::find(begin(), end(), module));
}

bool Controller::DefaultConfigure(const std::shared_ptr<Module>& module)
{
    if (!module)
        return false;
    if (!module->HasFeatures()) {
        std::shared_ptr<IValueFilterProvider> lever;
        std::shared_ptr<IValueFilterProvider> dial;
        {
            MutexLock lock(_mutex);
            lever = _leverFilter;
            dial = _dialFilter;
        }
        module->AddFeatures(lever, dial);
    }
    return true;
}

void Controller::SetLeverFilter(const std::shared_ptr<IValueFilterProvider>& filter)
{
    {
        MutexLock lock(_mutex);
        _leverFilter = filter;
    }
    SetFilterOf<Features::LeverFeature>(*_moduleList, filter.get());
}

void Controller::SetDialFilter(const std::shared_ptr<IValueFilterProvider>& filter)
{
    {
        MutexLock lock(_mutex);
        _dialFilter = filter;
    }
    SetFilterOf<Features::DialFeature>(*_moduleList, filter.get());
}

int Controller::GetModuleCount() const
{
    return static_cast<int>(_moduleList->Size());
}

std::shared_ptr<Module> Controller::at(int index) const
{
    if (index < 0)
        throw std::out_of_range("Controller::at: index " + std::to_string(index) + " is negative");
    return _moduleList->Current()->at(static_cast<std::size_t>(index));
}

void Controller::Accept(Features::FeaturesVisitor& visitor)
{
    for (const std::shared_ptr<Module>& module : *_moduleList)
        module->Accept(visitor);
}

void Controller::Accept(const Features::FeaturesVisitor& visitor) const
{
    const Features::ConstFeaturesVisitor& constVisitor = visitor;
    for (const std::shared_ptr<Module>& module : *_moduleList)
        static_cast<const Module&>(*module).Accept(constVisitor);
}

void Controller::Start()
{
    // Raised first: a module listed meanwhile is started here or by the next write pass.
    _started.store(true);
    // In test-driver mode the input comes from the test driver only.
    const bool testDriver = IsTestDriverOn();
    // Kept until the waits end: a future refers to its module.
    const auto modules = _moduleList->Current();
    std::vector<std::future<void>> futures;
    for (const std::shared_ptr<Module>& module : *modules)
        futures.push_back(module->Start(testDriver));
    WaitForAll(futures);
}

void Controller::Stop()
{
    _started.store(false);
    {
        MutexLock lock(_arrivalsMutex);
        _arrivals.clear();
    }
    {
        MutexLock lock(_modeMutex);
        StopTestDriverLocked(false);
    }
    // One version of the list for both passes: every module stopped is also waited for.
    const auto modules = _moduleList->Current();
    for (const std::shared_ptr<Module>& module : *modules)
        module->Stop();
    for (const std::shared_ptr<Module>& module : *modules)
        module->Wait();
}

void Controller::StartArrivals()
{
    std::vector<std::weak_ptr<Module>> arrivals;
    {
        MutexLock lock(_arrivalsMutex);
        arrivals.swap(_arrivals);
    }
    if (arrivals.empty() || !_started.load())
        return;
    const bool testDriver = IsTestDriverOn();
    // The modules are held until their futures were waited for.
    std::vector<std::pair<std::shared_ptr<Module>, std::future<void>>> starts;
    for (const std::weak_ptr<Module>& weak : arrivals) {
        const std::shared_ptr<Module> module = weak.lock();
        // Gone again, or started by Start meanwhile.
        if (!module || module->GetRunState() != Module::Created || module->IsDisconnected())
            continue;
        try {
            starts.emplace_back(module, module->Start(testDriver));
        } catch (const std::exception& error) {
            ORU_LOG_ERROR(_logger, module->GetName() << " arrived and cannot start: " << error.what());
        }
    }
    for (auto& [module, future] : starts) {
        if (!future.valid())
            continue;
        try {
            future.get();
        } catch (const std::exception& error) {
            // A module that left meanwhile fails its start; its removal reports it.
            if (!module->IsDisconnected())
                ORU_LOG_ERROR(_logger, module->GetName() << " arrived and did not start: " << error.what());
        }
    }
}

void Controller::WriteModified()
{
    StartArrivals();
    // Kept until the waits end: a write's future refers to its module, which
    // may leave the list meanwhile.
    const auto modules = _moduleList->Current();
    std::vector<std::future<void>> futures;
    for (const std::shared_ptr<Module>& module : *modules)
        module->WriteModified(futures);
    Module::WaitInOrder(futures);
}

void Controller::ClearState()
{
    for (const std::shared_ptr<Module>& module : *_moduleList) {
        if (module->Has<Features::ILedsFeature>())
            module->Get<Features::ILedsFeature>().SetAll(Features::SystemColor::Black);
        if (module->Has<Features::OledFeature>()) {
            auto& oled = module->Get<Features::OledFeature>();
            const uint16_t count = oled.GetSlotCount();
            for (uint16_t slot = 0; slot < count; ++slot)
                oled.SetIcon(slot, 0, 0);
        }
    }
    WriteModified();
}

void Controller::EnableHysteresis()
{
    for (const std::shared_ptr<Module>& module : *_moduleList) {
        if (module->Has<Features::HysteresisFeature>())
            module->Get<Features::HysteresisFeature>().Enable();
    }
}

void Controller::ToggleLedColors() {}

void Controller::SetBlinkInterval(uint16_t milliseconds)
{
    if (_blinkInterval.exchange(milliseconds) == milliseconds)
        return;
    for (const std::shared_ptr<Module>& module : *_moduleList) {
        if (module->Has<Features::BlinkUpdaterFeature>())
            module->SetBlinkInterval(milliseconds);
    }
}

void Controller::Finalize()
{
    Stop();
    for (const std::shared_ptr<Module>& module : *_moduleList)
        Disconnect(module);
    _moduleList->Clear();
    MutexLock lock(_modeMutex);
    StopTestDriverLocked(false);
}

void Controller::LogPacketSize(std::unique_ptr<Communication::ICommunication>& communication) const
{
    communication = std::make_unique<Communication::PacketLogger>(
        std::move(communication), _logger, static_cast<Communication::PacketLoggerFlags>(0x923), 10);
}

void Controller::StartWebServer()
{
    MutexLock lock(_modeMutex);
    StartWebServerLocked();
}

void Controller::StartWebServerLocked()
{
    if (!_responseFactory)
        _responseFactory = std::make_unique<Communication::ResponseFactory>();
    if (!_lookup)
        _lookup = std::make_unique<Modules>(*this);
    // A bundle is attached only where the server lacks its marker route. The
    // bundles are made before anything is served: a public bundle that cannot
    // be made (no absolute OS version file) leaves no server and no route.
    const bool own = !_webServer;
    const bool needsPublic = own || !_webServer->HasUri(PublicMarkerUri);
    const bool needsInfo = own || !_webServer->HasUri(InfoMarkerUri);
    const bool needsDesign = own || !_webServer->HasUri(DesignMarkerUri);
    if (needsPublic && !_publicServices)
        _publicServices = Communication::PublicWebServicesFactory(*_responseFactory, _logger).Create();
    if (needsInfo && !_infoServices)
        _infoServices = Communication::InfoWebServicesFactory(*_responseFactory, *_lookup, _logger).Create();
    if (needsDesign && !_designServices)
        _designServices = Communication::DesignWebServicesFactory(*_responseFactory, *_lookup, _logger).Create();
    if (own) {
        std::shared_ptr<Communication::IWebServer> server =
            Communication::IWebServer::Create(*_responseFactory, _logger);
        // "/" stands for the default directory.
        server->Initialize(WebServerPort, "/");
        server->AddDefaultRoutes();
        _webServer = std::move(server);
        _ownWebServer = true;
    }
    if (needsPublic)
        Attach(_publicServices);
    if (needsInfo)
        Attach(_infoServices);
    if (needsDesign)
        Attach(_designServices);
}

void Controller::Attach(const std::shared_ptr<Communication::IRouter>& bundle)
{
    bundle->AddRoutes(*_webServer, "");
    if (std::find(_attached.begin(), _attached.end(), bundle) == _attached.end())
        _attached.push_back(bundle);
}

void Controller::StopWebServer()
{
    MutexLock lock(_modeMutex);
    if (!_webServer)
        return;
    ORU_LOG_TRACE(_logger, "StopWebServer");
    // The test driver refers to the server.
    StopTestDriverLocked(true);
    if (_publicServices)
        _publicServices->Remove(*_webServer, "");
    _webServer->Stop();
    _webServer.reset();
    _ownWebServer = false;
    _autoRoute = false;
    _attached.clear();
}

void Controller::StartTestDriver()
{
    MutexLock lock(_modeMutex);
    StartTestDriverLocked();
}

void Controller::StartTestDriverLocked()
{
    if (_testDriver)
        return;
    StartWebServerLocked();
    auto made = std::make_unique<TestDriver>(*_webServer, *_responseFactory, *_lookup, _logger);
    {
        MutexLock live(_liveTestDrivers->mutex);
        ++_liveTestDrivers->count;
    }
    const std::shared_ptr<LiveTestDrivers> counter = _liveTestDrivers;
    _testDriver = std::shared_ptr<TestDriver>(made.release(), [counter](TestDriver* driver) {
        delete driver;
        {
            MutexLock live(counter->mutex);
            --counter->count;
        }
        counter->ended.notify_all();
    });
    _buttonsRelay->Set(_testDriver);
    // The version of the list is kept until the waits end: a future refers to
    // its module, which may leave the list meanwhile.
    const auto modules = _moduleList->Current();
    std::vector<std::future<void>> futures;
    for (const std::shared_ptr<Module>& module : *modules)
        futures.push_back(module->StopNotifications());
    WaitForAll(futures);
}

void Controller::StopTestDriver()
{
    MutexLock lock(_modeMutex);
    StopTestDriverLocked(true);
}

void Controller::StopTestDriverLocked(bool notifications)
{
    if (!_testDriver)
        return;
    _buttonsRelay->Set(nullptr);
    std::shared_ptr<ITestDriver> driver = std::move(_testDriver);
    driver->Finalize();
    // Requests still running on its routes may hold it a little longer.
    driver.reset();
    if (!notifications)
        return;
    const auto modules = _moduleList->Current();
    std::vector<std::future<void>> futures;
    for (const std::shared_ptr<Module>& module : *modules)
        futures.push_back(module->StartNotifications());
    WaitForAll(futures);
}

void Controller::InitializeTestDriver()
{
    MutexLock lock(_modeMutex);
    if (!_testDriver)
        return;
    _testDriver->Initialize();
    if (!_webServer)
        return;
    _webServer->AddGetHandler(AutoUri, Route(&Controller::GetAuto));
    _webServer->AddPatchHandler(AutoUri, Route(&Controller::SetAuto));
    _autoRoute = true;
    _webServer->Run();
}

bool Controller::IsTestDriverOn() const
{
    MutexLock lock(_modeMutex);
    return _testDriver != nullptr;
}

const Communication::ResponseFactory& Controller::Factory() const
{
    MutexLock lock(_modeMutex);
    PRECONDITION(_responseFactory);
    // Made once and kept as long as the controller.
    return *_responseFactory;
}

WebHandlerCallback Controller::Route(Response (Controller::*handler)(Communication::IConnection&))
{
    const std::shared_ptr<BusHook> hook = _busHook;
    return [hook, handler](Communication::IConnection& connection) {
        // Nothing is answered once the controller is going.
        return hook->Invoke([&](Controller& controller) { return (controller.*handler)(connection); }, Response());
    };
}

Controller::Response Controller::GetAuto(Communication::IConnection& connection)
{
    const std::string text =
        std::string("{\n\"_type\": \"auto\"\n,\"value\": ") + (IsTestDriverOn() ? "true" : "false") + "}\n";
    return Factory().CreateSuccess(connection, std::string_view(text), "application/json");
}

Controller::Response Controller::SetAuto(Communication::IConnection& connection)
{
    const Communication::RequestInfo& info = Communication::GetInfo(connection);
    const std::string value = info.query_string != nullptr && info.query_string[0] != '\0'
                                  ? Communication::DecodeUrl(info.query_string)
                                  : std::string();
    if (IsOffValue(value)) {
        StopTestDriver();
    } else {
        MutexLock lock(_modeMutex);
        // Already on: the routes stay as they are.
        if (!_testDriver) {
            // A module whose notifications fail to switch off does not undo the
            // switch: the test driver is served, and the failure is the answer.
            std::exception_ptr failure;
            try {
                StartTestDriverLocked();
            } catch (...) {
                failure = std::current_exception();
            }
            if (_testDriver)
                _testDriver->Initialize();
            if (failure)
                std::rethrow_exception(failure);
        }
    }
    return Factory().CreateSuccess(connection, std::string_view("OK"), "text/plain");
}

} // namespace Oru::DevireController
