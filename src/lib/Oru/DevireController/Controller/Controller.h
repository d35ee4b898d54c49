// The controller: the module list, the arrival and removal paths, the fan-outs to the modules.
#pragma once

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/ModuleList.h"
#include "Oru/Wy/Core/Version.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Oru::DevireController {

// Threads: the program's thread creates, initialises, starts, writes and
// stops; the bus reports arrivals and removals on its own threads (the USB
// bus on a module's task-queue thread). The module list and the stored
// functions are guarded; a walk works on the list as it was when it began
// and never holds a lock while it calls into a module.
//
// Every module keeps a reference to this controller's buttons-updated
// function: a module must not be written after its controller is gone.
class Controller : public IController
{
public:
    Controller(ILogger* logger, bool testDriver, const std::shared_ptr<Communication::IWebServer>& webServer,
               const Oru::Wy::Core::Version& firmware, const Oru::Wy::Core::Version& hardware);
    // Finalises first.
    ~Controller() override;

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    Oru::Wy::Core::Version GetVersion() const override;
    bool OnArrival(std::unique_ptr<Communication::ICommunication>&& communication,
                   const std::shared_ptr<ModuleInformation>& information) override;
    void OnRemoval(void* device) override;
    void SetLeverFilter(const std::shared_ptr<IValueFilterProvider>& filter) override;
    void SetDialFilter(const std::shared_ptr<IValueFilterProvider>& filter) override;
    int GetModuleCount() const override;
    std::shared_ptr<Module> at(int index) const override;
    const_iterator cbegin() const override { return _moduleList.begin(); }
    const_iterator cend() const override { return _moduleList.end(); }
    const_iterator begin() const override { return _moduleList.begin(); }
    const_iterator end() const override { return _moduleList.end(); }
    iterator begin() override { return _moduleList.begin(); }
    iterator end() override { return _moduleList.end(); }
    void Accept(Features::FeaturesVisitor& visitor) override;
    void Accept(const Features::FeaturesVisitor& visitor) const override;
    // Stops, disconnects every module in list order and empties the list;
    // a second call finds nothing left.
    void Finalize() override;
    // Starts every module, then waits for all of them in list order; the
    // first failure is rethrown once every module was waited for.
    void Start() override;
    // Every LED black and every icon empty, then a write pass.
    void ClearState() override;
    // Stops every module, then waits for each; the modules stay listed.
    void Stop() override;
    // One write pass over every module, then the futures in order; the
    // first failure is rethrown and the futures after it are dropped.
    void WriteModified() override;
    ModuleDelegate& Connected() override { return _connected; }
    ModuleDelegate& Disconnected() override { return _disconnected; }
    // Adds the feature set of the module's type unless it has features.
    bool DefaultConfigure(const std::shared_ptr<Module>& module) override;
    void EnableHysteresis() override;
    // Has no effect.
    void ToggleLedColors() override;
    void SetBlinkInterval(uint16_t milliseconds) override;
    void ProtectedInitialize(Communication::IBus& bus, Filter filter, Decorator decorator,
                             Configure configure) override;

    // Lists the module unless it is listed, configures it, gives the first
    // module the blink updater, announces it and hooks its error callback.
    // No input or output.
    void Connect(const std::shared_ptr<Module>& module);
    // The module disconnects itself and stops; it stays listed.
    void Disconnect(const std::shared_ptr<Module>& module);
    // Disconnects the module and takes it off the list; nothing at the end.
    void Remove(iterator position);
    void Remove(const std::shared_ptr<Module>& module);

    // The default filter: a module in state 0 (Unknown) or 4 (BootLoader)
    // is refused, the second with a Debug line; versions are not compared.
    bool AcceptAuto(const ModuleInformation& information) const;
    // Traces the communication's packets to this controller's logger at Trace.
    void LogPacketSize(std::unique_ptr<Communication::ICommunication>& communication) const;

private:
    void OnModuleError(const std::shared_ptr<Module>& module, int code);
    // Enables the hysteresis of every module but `reporting` that has it disabled.
    void EnableOtherHysteresis(const Module& reporting);

    const Oru::Wy::Core::Version _firmwareVersion;
    const Oru::Wy::Core::Version _hardwareVersion;
    ModuleDelegate _connected;
    ModuleDelegate _disconnected;
    // A module reported an error other than -4.
    ModuleDelegate _errors;
    ButtonsUpdatedCallback _buttonsUpdated;
    std::shared_ptr<Communication::IWebServer> _webServer;
    // Not owned; may be null.
    ILogger* const _logger;

    // Guards the filter handles and the three functions below, which the
    // program's thread sets while the bus's threads read them.
    mutable std::mutex _mutex;
    std::shared_ptr<IValueFilterProvider> _leverFilter;
    std::shared_ptr<IValueFilterProvider> _dialFilter;
    Filter _filter;
    Decorator _decorate;
    Configure _configure;

    // In order of connection.
    ModuleList _moduleList;
    std::atomic<uint16_t> _blinkInterval{1000};
};

} // namespace Oru::DevireController
