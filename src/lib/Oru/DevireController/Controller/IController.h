// The program's single entry to the module framework: accepts the modules a bus reports, starts, writes and stops them.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleInformation.h"
#include "Oru/DevireController/ModuleList.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/System/Delegate.h"
#include "Oru/Wy/Core/Version.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Oru::DevireController {

namespace Communication {
class IBus;
class IWebServer;
} // namespace Communication

namespace Features {
class FeaturesVisitor;
} // namespace Features

class IValueFilterProvider;

// The module list may change on the bus's threads while it is read: the
// iterators walk the version that was current when the walk began, and `at`
// hands out the module itself rather than a reference into the list.
class IController
{
public:
    // True accepts the arriving module.
    using Filter = std::function<bool(const ModuleInformation&)>;
    // May replace the communication by one that wraps it.
    using Decorator = std::function<void(std::unique_ptr<Communication::ICommunication>&)>;
    using Configure = std::function<void(const std::shared_ptr<Module>&)>;
    using ModuleDelegate = Oru::Wy::Core::Delegate<void(const std::shared_ptr<Module>&)>;
    using const_iterator = ModuleList::Iterator;
    using iterator = ModuleList::Iterator;

    virtual ~IController();

    virtual Oru::Wy::Core::Version GetVersion() const = 0;
    // Called by the bus; the communication is moved out only when accepted.
    virtual bool OnArrival(std::unique_ptr<Communication::ICommunication>&& communication,
                           const std::shared_ptr<ModuleInformation>& information) = 0;
    virtual void OnRemoval(void* device) = 0;
    virtual void SetLeverFilter(const std::shared_ptr<IValueFilterProvider>& filter) = 0;
    virtual void SetDialFilter(const std::shared_ptr<IValueFilterProvider>& filter) = 0;
    virtual int GetModuleCount() const = 0;
    // std::out_of_range for an index outside the list.
    virtual std::shared_ptr<Module> at(int index) const = 0;
    // The first module of that type (0xFFFF: any) at that position (0xF0:
    // any); only the Top and Left bits of a position are compared. Empty
    // when none matches.
    virtual std::shared_ptr<Module> FindModule(ModuleType type, ModulePosition position);
    virtual const_iterator cbegin() const = 0;
    virtual const_iterator cend() const = 0;
    virtual const_iterator begin() const = 0;
    virtual const_iterator end() const = 0;
    virtual iterator begin() = 0;
    virtual iterator end() = 0;
    virtual void Accept(Features::FeaturesVisitor& visitor) = 0;
    virtual void Accept(const Features::FeaturesVisitor& visitor) const = 0;
    virtual void Finalize() = 0;
    virtual void Start() = 0;
    virtual void ClearState() = 0;
    virtual void Stop() = 0;
    virtual void WriteModified() = 0;
    virtual ModuleDelegate& Connected() = 0;
    virtual ModuleDelegate& Disconnected() = 0;
    virtual bool DefaultConfigure(const std::shared_ptr<Module>& module) = 0;
    virtual void EnableHysteresis() = 0;
    virtual void ToggleLedColors() = 0;
    virtual void SetBlinkInterval(uint16_t milliseconds) = 0;
    // Installs the functions (an empty one selects the default) and hands
    // the bus the arrival and removal functions.
    virtual void ProtectedInitialize(Communication::IBus& bus, Filter filter, Decorator decorator,
                                     Configure configure) = 0;

    // Accepts modules in a ready state, traces nothing, gives each module
    // the feature set of its type.
    void Initialize(Communication::IBus& bus)
    {
        ProtectedInitialize(bus, Filter(), &IController::NoDecoration,
                            [this](const std::shared_ptr<Module>& module) { DefaultConfigure(module); });
    }

    // `webServer` may be empty; `firmware` and `hardware` are the minimum
    // versions, only written to the log. With `testDriver` the controller
    // starts in test-driver mode, on `webServer` or, without one, on a web
    // server of its own on port 52720 (civetweb's exception when the port is
    // taken); ProtectedInitialize then registers the routes and runs it.
    static std::unique_ptr<IController> Create(ILogger* logger, bool testDriver,
                                               const std::shared_ptr<Communication::IWebServer>& webServer,
                                               const Oru::Wy::Core::Version& firmware,
                                               const Oru::Wy::Core::Version& hardware);

    static bool AcceptAll(const ModuleInformation& information);
    static void NoDecoration(std::unique_ptr<Communication::ICommunication>& communication);
    static void IgnoreButtonsUpdated(const Module& module);

    // Packet traces to the standard output, one flag set each.
    static void LogPacketSize(std::unique_ptr<Communication::ICommunication>& communication);
    static void LogPacketData(std::unique_ptr<Communication::ICommunication>& communication);
    static void LogPacketProtocol(std::unique_ptr<Communication::ICommunication>& communication);
    static void LogPacketErrors(std::unique_ptr<Communication::ICommunication>& communication);
    static void LogCommandPacket(std::unique_ptr<Communication::ICommunication>& communication);
    static void LogResultPacket(std::unique_ptr<Communication::ICommunication>& communication);
    static void LogNotificationPacket(std::unique_ptr<Communication::ICommunication>& communication);
};

} // namespace Oru::DevireController
