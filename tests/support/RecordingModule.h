// A module that writes its features through a recording protocol, as the protocol module does through its own.
#pragma once

#include "Oru/DevireController/Module.h"

#include "support/FakeModuleInformation.h"
#include "support/RecordingProtocol.h"
#include "support/ScriptedCommunication.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace Oru::Testing {

class RecordingModule : public Oru::DevireController::Module
{
public:
    using ModuleType = Oru::DevireController::ModuleType;
    using Configure = std::function<void(RecordingModule&)>;

    // `configure`, when set, replaces the default feature set in AddFeatures.
    // `onButtonsUpdated` must outlive the module.
    static std::shared_ptr<RecordingModule> Create(ModuleType type,
                                                   const Oru::DevireController::ButtonsUpdatedCallback& onButtonsUpdated,
                                                   Configure configure = {})
    {
        return std::make_shared<RecordingModule>(type, onButtonsUpdated, std::move(configure));
    }

    RecordingModule(ModuleType type, const Oru::DevireController::ButtonsUpdatedCallback& onButtonsUpdated,
                    Configure configure)
        : Module(std::make_unique<ScriptedCommunication>(),
                 std::make_shared<FakeModuleInformation>(type, Oru::DevireController::ModulePosition{}),
                 onButtonsUpdated, nullptr),
          _protocol(this),
          _configure(std::move(configure))
    {
    }

    void AddFeatures(const std::shared_ptr<Oru::DevireController::IValueFilterProvider>& leverFilter,
                     const std::shared_ptr<Oru::DevireController::IValueFilterProvider>& dialFilter) override
    {
        if (_configure)
            _configure(*this);
        else
            Module::AddFeatures(leverFilter, dialFilter);
    }

    // One write pass through the recording protocol; none once the module stops.
    void WriteModified(std::vector<std::future<void>>& futures) override
    {
        ++_passes;
        if (onWritePass)
            onWritePass(*this);
        const int state = _runState.load();
        if (state != 0 && state != 1)
            return;
        Module::WriteModified(_protocol, futures);
    }
    using Module::WriteModified;

    RecordingProtocol& GetProtocol() { return _protocol; }
    int RunState() const { return _runState.load(); }
    // In order of addition.
    const std::vector<std::shared_ptr<Oru::DevireController::Features::Feature>>& GetFeatures() const
    {
        return _features;
    }

    // Called at the start of every write pass, before anything is written.
    std::function<void(RecordingModule&)> onWritePass;
    // The write passes asked of this module, also those skipped after Stop.
    int WritePasses() const { return _passes.load(); }

private:
    RecordingProtocol _protocol;
    Configure _configure;
    std::atomic<int> _passes{0};
};

} // namespace Oru::Testing
