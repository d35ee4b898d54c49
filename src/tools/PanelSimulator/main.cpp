// panel-simulator: the controller in test-driver mode over the fake bus, served on a loopback address until SIGINT, SIGTERM or GET /exit.
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Communication/PublicWebServices.h"
#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Fakes/AcknowledgingCommunication.h"
#include "Oru/DevireController/Fakes/FakeBus.h"
#include "Oru/DevireController/Fakes/LegacyPmx.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/Logging/CustomRollingFileAppender.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/System/ConcurrentQueue.h"
#include "Oru/Wy/Core/System/Mutex.h"
#include "Oru/Wy/Core/Version.h"

#include <QObject>

#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController;
using namespace std::chrono_literals;

namespace {

// Exit status of a wrong command line. A failure while starting or serving gives 1, a regular end
// or --help gives 0.
constexpr int ExitUsage = 2;
// One pass of the main loop: input, then the write of what changed.
constexpr long PassNanoseconds = 20'000'000;
// How long a waiter thread dispatches its module at a time.
constexpr int WaitMilliseconds = 100;

// What ParseOptions hands to Run. The initial values stand for options that are not given, and the
// usage text below repeats them, so both must change together.
struct Options
{
    std::string address = "127.0.0.1";
    // With 0 the system picks a free port, which Run then asks the server for.
    int port = 52720;
    // Empty: the legacy panel's five modules.
    std::vector<ModuleType> modules;
    // The public web services' log and screenshot folders.
    Communication::PublicWebServicesSettings services;
};

const char* const Usage =
    "usage: panel-simulator [--modules LETTERS] [--address ADDRESS] [--port PORT]\n"
    "                       [--log-folder FOLDER] [--screenshot-folder FOLDER]\n"
    "  --modules            module type letters separated by commas (A to G), such as E,B,C,D;\n"
    "                       default: the legacy panel's five modules (E,A,B,C,D)\n"
    "  --address            the IPv4 address to listen on (default 127.0.0.1; 0.0.0.0: every one)\n"
    "  --port               the port to listen on (default 52720; 0 picks a free one)\n"
    "  --log-folder         the folder of the log routes and test markers\n"
    "                       (default /var/log/ORULogs/pmx-wyn/devire, file devire.all.log)\n"
    "  --screenshot-folder  the folder of the screen routes' files (default /tmp/screenshot)\n"
    "The log goes to devire.all.log in the log folder; the program makes both folders.\n"
    "GET /versions reads the OS version file that the environment variable osVersionFilePath\n"
    "names (an absolute path; it must be set) and PREFIX/share/version.txt (PREFIX: default /usr).\n"
    "It serves until SIGINT (Ctrl+C), SIGTERM or GET /exit.\n";

// Splits at the commas and keeps order and duplicates: "E,B" gives E and B. Empty items are
// refused, so "" and "E," both throw. The result therefore has at least one entry, which lets Run
// read an empty list as "option not given".
std::vector<ModuleType> ParseModules(const std::string& text)
{
    std::vector<ModuleType> types;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // The last item has no comma behind it and takes the rest of the text.
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ModuleType type = ModuleType::None;
        if (item.size() != 1 || !ModuleTypeHelper::TryParseLetter(item[0], type))
            throw std::invalid_argument("--modules: \"" + item + "\" is not a module type letter (A to G)");
        types.push_back(type);
        if (comma == std::string::npos)
            return types;
        start = comma + 1;
    }
}

int ParsePort(const std::string& text)
{
    std::size_t used = 0;
    int port = -1;
    try {
        // stoi stops at the first character that is no digit and reports how many it used. For
        // "80x" that is 2 of 3, so the check below refuses the text.
        port = std::stoi(text, &used);
    } catch (const std::exception&) {
        // Text without a number, or a number beyond int, ends here with port still -1, which the
        // range check refuses.
        used = 0;
    }
    if (used != text.size() || text.empty() || port < 0 || port > 65535)
        throw std::invalid_argument("--port: \"" + text + "\" is not a port number (0 to 65535)");
    return port;
}

// Dotted IPv4 text only: civetweb would take other text and listen elsewhere.
std::string ParseAddress(const std::string& text)
{
    if (text.empty())
        throw std::invalid_argument("--address: empty");
    in_addr address{};
    // inet_pton insists on all four decimal parts, so host names and short forms such as "127.1"
    // are refused.
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        throw std::invalid_argument("--address: \"" + text + "\" is not an IPv4 address (such as 127.0.0.1)");
    return text;
}

// std::nullopt after --help.
std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        std::string name = argv[index];
        std::optional<std::string> value;
        const std::size_t equals = name.find('=');
        // Splits "--port=80" into name and value at the first equals sign. Later ones belong to
        // the value: "--log-folder=/a=b" gives "/a=b".
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        // Arguments are taken in order: an error before --help still throws, while anything after
        // it is not looked at.
        if (name == "--help" || name == "-h")
            return std::nullopt;
        // The name is checked before a value is fetched, so an unknown option at the end is
        // reported as unknown and not as lacking a value.
        if (name != "--modules" && name != "--address" && name != "--port" && name != "--log-folder" &&
            name != "--screenshot-folder")
            throw std::invalid_argument("unknown option \"" + name + "\"");
        if (!value) {
            if (index + 1 >= argc)
                throw std::invalid_argument(name + " needs a value");
            // The next argument is taken as the value whatever it looks like, and the increment
            // keeps the loop from reading it again as an option.
            value = argv[++index];
        }
        // The last branch may assume --port, because the check above lets no other name through. A
        // new option needs an entry in that check and a branch here.
        if (name == "--modules")
            options.modules = ParseModules(*value);
        else if (name == "--address")
            options.address = ParseAddress(*value);
        else if (name == "--log-folder")
            options.services.logFolder = *value;
        else if (name == "--screenshot-folder")
            options.services.screenshotFolder = *value;
        else
            options.port = ParsePort(*value);
    }
    // An argument such as "--log-folder=" carries an empty value and is refused here with the
    // usage text, before Run touches any folder.
    if (options.services.logFolder.empty())
        throw std::invalid_argument("--log-folder: empty");
    if (options.services.screenshotFolder.empty())
        throw std::invalid_argument("--screenshot-folder: empty");
    return options;
}

// The positions given to the listed modules in turn.
ModulePosition PositionOf(std::size_t index)
{
    static const ModulePosition positions[] = {
        ModulePosition::Top | ModulePosition::Left | ModulePosition::Internal,
        ModulePosition::Top | ModulePosition::Internal,
        ModulePosition::Left | ModulePosition::Internal,
        ModulePosition::Internal,
    };
    // The table has four entries and starts over after them: index 4, the fifth module, gets the
    // position of index 0 again.
    return positions[index % (sizeof(positions) / sizeof(positions[0]))];
}

// One waiter thread per connected module dispatches its task queue, as a
// program on real modules runs them; modules with pending input are handed
// to the main loop.
class Waiters
{
public:
    // Covers the case that Run is left by an exception: destroying a std::thread that was not
    // joined would end the program. After a regular StopAll the list is empty and nothing happens.
    ~Waiters() { StopAll(); }

    // Threads: bus.
    void Start(const std::shared_ptr<Module>& module)
    {
        auto waiter = std::make_unique<Waiter>();
        waiter->module = module;
        // The thread keeps this plain pointer. It stays valid when the vector grows, since the
        // waiter itself is on the heap, and StopAll frees a waiter only after joining its thread.
        Waiter* raw = waiter.get();
        // Held until the thread object is assigned, so that End and StopAll cannot meet a waiter
        // whose thread is still being set.
        Oru::Wy::Core::MutexLock lock(_mutex);
        _waiters.push_back(std::move(waiter));
        raw->thread = std::thread([this, raw] {
            // An exception that leaves a thread's function ends the whole program. Caught here, it
            // ends the waiter of this one module and the others go on.
            try {
                while (raw->running.load()) {
                    // Input is not processed on this thread: the module goes into the queue, and
                    // ProcessReady calls its handlers on the main thread.
                    if (raw->module->WaitInputEvents(WaitMilliseconds))
                        _ready.Push(raw->module);
                }
            } catch (const std::exception& e) {
                std::cerr << "panel-simulator: " << raw->module->GetName() << ": " << e.what() << '\n';
            }
        });
    }

    // A disconnected module's waiter ends; it is joined at the end.
    // Threads: bus, main.
    void End(const std::shared_ptr<Module>& module)
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        for (const auto& waiter : _waiters) {
            // Only the flag is set, since a join here would hold up the bus for the rest of the
            // wait. The search goes on after a match, in case a module has connected more than
            // once.
            if (waiter->module == module)
                waiter->running.store(false);
        }
    }

    // Threads: main.
    void ProcessReady()
    {
        std::shared_ptr<Module> module;
        // The wait of 0 ms makes this take what is queued now and return at once, so the main loop
        // keeps its pace.
        while (_ready.TryPop(module, 0ms))
            module->ProcessInputEvents();
    }

    // Threads: main.
    void StopAll()
    {
        std::vector<std::unique_ptr<Waiter>> waiters;
        {
            Oru::Wy::Core::MutexLock lock(_mutex);
            // The list is taken out under the lock and joined outside it, so the bus's thread can
            // still call End while this waits.
            waiters.swap(_waiters);
        }
        // All flags are set before the first join, so the threads run out their waits side by
        // side: five modules take about one wait of 100 ms instead of five.
        for (const auto& waiter : waiters)
            waiter->running.store(false);
        for (const auto& waiter : waiters) {
            if (waiter->thread.joinable())
                waiter->thread.join();
        }
        // Waiters may have queued modules up to their end. The queue's shared pointers would keep
        // those modules alive.
        _ready.Clear();
    }

private:
    struct Waiter
    {
        // Shared, so that the module outlives its disconnection for as long as the thread still
        // works on it.
        std::shared_ptr<Module> module;
        // Cleared by the bus's or the main thread while the waiter's own thread reads it, hence
        // atomic.
        std::atomic<bool> running{true};
        std::thread thread;
    };

    // Modules arrive on the bus's thread.
    Oru::Wy::Core::Mutex _mutex;
    std::vector<std::unique_ptr<Waiter>> _waiters ORU_GUARDED_BY(_mutex);
    // Filled by the waiter threads and emptied by the main thread. It is used without _mutex and
    // relies on the queue's own locking.
    Oru::Wy::Core::ConcurrentQueue<std::shared_ptr<Module>> _ready;
};

// A pressed key lights its LED white until it is released, so that a test
// system sees injected presses in the buttons documents.
void EchoKeysOnLeds(const std::shared_ptr<Module>& module)
{
    // The echo needs both features; a module with keys but no LEDs, or the reverse, is left as it
    // is.
    if (!module->Has<Features::KeysFeature>() || !module->Has<Features::ILedsFeature>())
        return;
    Features::KeysFeature& keys = module->Get<Features::KeysFeature>();
    // The handlers hold a plain pointer to the module's own feature. A shared pointer to the
    // module, kept in its own signal, would stop it from being freed.
    Features::ILedsFeature* leds = &module->Get<Features::ILedsFeature>();
    // Direct connections: they run on the thread that presses (the test driver's command thread).
    QObject::connect(&keys, &Features::KeysFeature::pressed, [leds](const Features::KeyEventArgs& args) {
        // The palette is asked at each press, so a palette changed meanwhile takes effect with the
        // next key.
        const Features::ColorRgb white = leds->GetPalette()[Features::SystemColor::White];
        leds->Set(args.key, white, white);
    });
    QObject::connect(&keys, &Features::KeysFeature::released, [leds](const Features::KeyEventArgs& args) {
        const Features::ColorRgb black = leds->GetPalette()[Features::SystemColor::Black];
        leds->Set(args.key, black, black);
    });
}

// The reverse of ParseModules, for the log and the console: the types E and B give "E,B".
std::string Letters(const std::vector<ModuleType>& types)
{
    std::string text;
    for (const ModuleType type : types) {
        if (!text.empty())
            text += ',';
        text += ModuleTypeHelper::ToLetter(type);
    }
    return text;
}

// A folder of the options, made when missing.
void MakeFolder(const std::string& folder, const char* option)
{
    std::error_code error;
    // A folder that exists already is no error. The overload with an error code is used so that
    // the message can name the option to change.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("cannot make the folder " + folder + ": " + error.message() + "; choose another with " +
                                 option);
}

// The log back end with one file in the log folder, where the log and
// test-marker routes read it.
Oru::Wy::Core::ILogger* ConfigureLog(const Communication::PublicWebServicesSettings& services)
{
    auto factory = std::make_unique<oru::logging::impl_log4cplus::Log4CPlusLoggerFactory>();
    const std::string path = (std::filesystem::path(services.logFolder) / services.logFileName).string();
    log4cplus::SharedAppenderPtr appender(
        new oru::logging::impl_log4cplus::CustomRollingFileAppender(path, 10 * 1024 * 1024, 1, true, false));
    appender->setName("FILE");
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>("%D{%Y-%m-%d %H:%M:%S.%q} %-5p [%c] %m%n"));
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    // Appenders set up earlier are dropped, which leaves the file as the root logger's one output.
    root.removeAllAppenders();
    root.addAppender(appender);
    // Debug and trace messages stay out of the file.
    root.setLogLevel(log4cplus::INFO_LOG_LEVEL);
    // The factory has to be in place before the first logger is asked for on the next line.
    oru::logging::LoggingManager::SetFactory(std::move(factory));
    return Oru::Wy::Core::LoggingManager::GetLoggerPtr("panel-simulator");
}

// The versions route needs the OS version file's absolute path.
void CheckOsVersionFilePath()
{
    // Checked at the start, so that a missing setting shows at once and not first at a GET
    // /versions. Only the form of the path is examined, not whether the file exists.
    const char* path = std::getenv("osVersionFilePath");
    if (path == nullptr || *path == '\0')
        throw std::runtime_error("the environment variable osVersionFilePath is not set: it names the OS version file "
                                 "that GET /versions reads (an absolute path, such as /etc/debian_version)");
    if (*path != '/')
        throw std::runtime_error(std::string("osVersionFilePath \"") + path +
                                 "\" is not an absolute path: it names the OS version file that GET /versions reads");
}

// Why the server could not listen on address:port: a socket of its own is
// bound there to find out.
std::string ListenError(const std::string& address, int port)
{
    std::string where = address + ":" + std::to_string(port);
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return "cannot listen on " + where;
    const int on = 1;
    // Without this, connections of an earlier run that are still winding down could make the port
    // look taken although no program listens on it.
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    // The result needs no check, as ParseAddress has accepted the same text with the same
    // function.
    inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr);
    const int bound = bind(probe, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress));
    // Saved right away, because close may overwrite errno.
    const int error = errno;
    close(probe);
    // The address and port can be bound now, so the probe has found no cause and the message
    // claims none.
    if (bound == 0)
        return "cannot listen on " + where;
    if (error == EADDRINUSE)
        return "cannot listen on " + where + ": port " + std::to_string(port) +
               " is taken (another panel-simulator?); stop that program, or choose another port with --port PORT "
               "(--port 0 picks a free one)";
    if (error == EADDRNOTAVAIL)
        return "cannot listen on " + where + ": " + address +
               " is not an address of this machine; choose another with --address";
    // Other causes get the system's own text, such as a refused permission for a low port.
    return "cannot listen on " + where + ": " + std::strerror(error);
}

int Run(const Options& options, const sigset_t& stopSignals)
{
    // The folders come first, since ConfigureLog puts its file into the log folder. All checks up
    // to the server's start throw before any waiter thread runs.
    MakeFolder(options.services.logFolder, "--log-folder");
    MakeFolder(options.services.screenshotFolder, "--screenshot-folder");
    CheckOsVersionFilePath();
    Oru::Wy::Core::ILogger* const logger = ConfigureLog(options.services);

    // Declared before the services and the server that are made with it, so it is destroyed after
    // them.
    Communication::ResponseFactory factory;
    // Made before anything is served, and kept until the server stopped. The
    // controller then attaches the info and design web services, which the
    // server lacks.
    const std::shared_ptr<Communication::PublicWebServices> publicServices =
        Communication::PublicWebServicesFactory(factory, logger, options.services).Create();
    std::shared_ptr<Communication::IWebServer> server =
        Communication::IWebServer::Create(factory, logger, options.address);
    try {
        // "/": the default web directory, as a program's own server has.
        server->Initialize(options.port, "/");
    } catch (const std::exception& e) {
        // The server's own message goes to the log, while the console gets the cause that
        // ListenError finds.
        ORU_LOG_ERROR(logger, e.what());
        throw std::runtime_error(ListenError(options.address, options.port));
    }
    server->AddDefaultRoutes();
    publicServices->AddRoutes(*server, "");

    // Declared before the controller, whose handlers below refer to it, so that it is destroyed
    // after the controller also when an exception leaves Run.
    Waiters waiters;
    std::unique_ptr<IController> controller =
        IController::Create(logger, true, server, Oru::Wy::Core::Version::Zero(), Oru::Wy::Core::Version::Zero());
    Fakes::FakeBus bus;
    controller->ProtectedInitialize(
        // The fake bus's modules acknowledge nothing: without the wrapper every write would time out.
        bus, IController::Filter(), &Fakes::AcknowledgingCommunication::Wrap, IController::Configure());
    // Both handlers are attached before the first module arrives on the bus, so no arrival is
    // missed. The LED echo is connected before the waiter starts to dispatch the module.
    controller->Connected() += [&waiters](const std::shared_ptr<Module>& module) {
        EchoKeysOnLeds(module);
        waiters.Start(module);
    };
    controller->Disconnected() += [&waiters](const std::shared_ptr<Module>& module) { waiters.End(module); };

    std::vector<ModuleType> types = options.modules;
    if (types.empty()) {
        // Brings in the legacy modules on its own. The loop below collects their letters merely
        // for the messages, and the cast relies on a ModuleType having the value of its letter.
        bus.Initialize();
        for (int index = 0; index < Fakes::LegacyPmx::GetCount(); ++index)
            types.push_back(static_cast<ModuleType>(Fakes::LegacyPmx::Get(index).type[0]));
    } else {
        // The listed modules arrive in the order given: for "E,B,C", E sits at the top left, B at
        // the top and C at the left.
        for (std::size_t index = 0; index < types.size(); ++index)
            bus.Arrival(types[index], PositionOf(index), Fakes::LegacyPmx::GetVersion());
    }
    controller->Start();

    // The server is asked for its port, because with --port 0 the option does not hold the real
    // one.
    const std::string base = options.address + ":" + std::to_string(server->GetPort());
    ORU_LOG_INFO(logger, "serving http://" << base << " with modules " << Letters(types));
    // The text ends with std::endl, whose flush lets a program that reads it through a pipe learn
    // the address at once.
    std::cout << "panel-simulator: serving http://" << base << " with modules " << Letters(types) << '\n'
              << "  events: ws://" << base << "/controller/events\n"
              << "  try: curl http://" << base << "/controller/auto\n"
              << "  log: " << (std::filesystem::path(options.services.logFolder) / options.services.logFileName).string()
              << '\n'
              << "Stop with Ctrl+C (SIGINT), SIGTERM or GET /exit." << std::endl;

    const timespec pass{0, PassNanoseconds};
    int signal = 0;
    // GET /exit stops the server on a thread of its own: the port then reads 0.
    while (signal <= 0 && server->GetPort() != 0) {
        // Input goes first, so that what its handlers change is written in the same pass.
        waiters.ProcessReady();
        controller->WriteModified();
        // This wait is also the loop's pause. It returns the number of a stop signal as soon as
        // one arrives, or -1 with EAGAIN after 20 ms, and the loop goes on.
        signal = sigtimedwait(&stopSignals, nullptr, &pass);
        // EINTR means that some other signal broke the wait, which is no reason to stop.
        if (signal < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("sigtimedwait failed");
    }
    // On Linux, Ctrl+C gives "signal 2" and SIGTERM "signal 15". Without a signal, the loop can
    // only have ended because the port read 0.
    const std::string reason =
        signal > 0 ? "signal " + std::to_string(signal) : std::string("the server stopped on GET /exit");
    ORU_LOG_INFO(logger, "stopping (" << reason << ")");
    std::cout << "panel-simulator: stopping (" << reason << ")" << std::endl;
    // The order matters: the controller stops first, then the waiters are joined while it still
    // exists, and the server goes last because the controller was given it to use.
    controller->Stop();
    waiters.StopAll();
    controller.reset();
    server->Stop();
    // Joins the stop that GET /exit started.
    server.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Lives until main returns, so logging is ready before Run sets it up and is shut down after
    // Run has ended.
    const log4cplus::Initializer logInitializer;
    // SIGINT and SIGTERM are taken by the main loop's wait, never by a
    // handler: blocked here, before any thread starts, for every thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask. A signal that comes during the start stays pending, and the
    // loop's first wait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::optional<Options> options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        // A wrong command line puts the usage on standard error, while --help below puts it on
        // standard output as the requested result.
        std::cerr << "panel-simulator: " << e.what() << '\n' << Usage;
        return ExitUsage;
    }
    if (!options) {
        std::cout << Usage;
        return 0;
    }
    try {
        // When Run throws, its objects are already destroyed and the waiter threads joined by the
        // time the message is written.
        return Run(*options, stopSignals);
    } catch (const std::exception& e) {
        std::cerr << "panel-simulator: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "panel-simulator: unknown exception\n";
    }
    return 1;
}
