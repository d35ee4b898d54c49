// The lever (T-bar) of protocol-backed modules: filtered positions, hysteresis release and the OLED progress bar.
#pragma once

#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Tessolan/Features/ValueTable.h"

#include <array>
#include <atomic>

namespace Oru::DevireController {
class Module;
}

namespace Oru::DevireController::Tessolan::Features {

// Reports arrive on the thread that applies input events (or the test
// driver's and fake bus's threads) while the controller's thread may replace
// the filter.
class Lever : public Oru::DevireController::Features::LeverFeature
{
    Q_OBJECT

public:
    // The value table of `filter` (may be null: positions pass unchanged).
    explicit Lever(const IValueFilterProvider* filter = nullptr);

    // Rebuilds the value table: entry b is the filter's value of b, or b.
    // Threads: main.
    void SetFilter(const IValueFilterProvider* filter) override;

    // Applies one lever report; `index` is not used (a module has one lever)
    // and `raw` is taken modulo 256. A new position is stored, disables the
    // module's Hysteresis, is shown on the module's OLED progress bar when
    // that is switched on, and raises `changed`.
    // Threads: main, command.
    void SetValue(Module& module, int index, int raw);

    // The lever has no outputs.
    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

    // Off at construction.
    // Threads: main, web.
    void SetShowOnProgressBar(bool show) { _showOnProgressBar.store(show); }
    // Threads: any.
    bool GetShowOnProgressBar() const { return _showOnProgressBar.load(); }

    // The entry of a lever byte in the value table.
    // Threads: any.
    int GetFilteredValue(uint8_t raw) const;

private:
    // Atomic: programs set it on the main and web threads while reports read it.
    std::atomic<bool> _showOnProgressBar{false};
    ValueTable _values;
};

} // namespace Oru::DevireController::Tessolan::Features
