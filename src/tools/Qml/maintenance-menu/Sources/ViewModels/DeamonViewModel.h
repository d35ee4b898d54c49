// A tile that starts or stops a system service through its init script.
#pragma once

#include "Sources/ViewModels/ToggleOptionViewModel.h"

#include <string>
#include <string_view>

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

// ON while a process named like the service runs. Each check and each script run blocks
// the main thread until the child ends.
class DeamonViewModel
    : public ToggleOptionViewModel<Oru::Icons::Qt::FontAwesome::ToggleOn, Oru::Icons::Qt::FontAwesome::ToggleOff>
{
public:
    // Tool tip "Start/Stop " + name. Throws the PreCondition exception for an empty script or
    // service. `processes` runs pidof and the script and must outlive the tile.
    DeamonViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, std::string_view name, std::string script,
                    std::string service, bool enabled, QObject* parent);

    // Runs the script with "stop" while the service runs, else with "start"; only after
    // the script's exit code 0 is the state read again and shown.
    void execute() override;

    // Whether pidof finds the service's process.
    bool IsRunning() const;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    const std::string _script;
    const std::string _service;
};
