// The debounce (hysteresis) setting of the dial and the lever: on or off, time and span, with change marks.
#pragma once

#include "Oru/DevireController/Features/Feature.h"

#include <atomic>

namespace Oru::DevireController::Features {

// The module protocol's Hysteresis writes the marked parts and can disable it.
// The input thread disables it when the lever moves while the main loop and
// the test driver enable it and write it: every field is an atomic.
class HysteresisFeature : public Feature
{
    Q_OBJECT

public:
    static constexpr int DefaultDebounceTime = 1800;
    static constexpr int DefaultDebounceSpan = 3;

    // Enabled, with the enabled state marked for writing.
    HysteresisFeature();

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // Marks the enabled state for writing only when it was disabled, so that
    // enabling twice writes once.
    // Threads: main, command.
    virtual void Enable();
    // Threads: any.
    bool IsEnabled() const { return _enabled.load(); }
    // Stores both and marks them for writing, also when they are unchanged.
    // Threads: main.
    virtual void SetDebounceParameters(int time, int span);
    // Threads: any.
    virtual int GetDebounceTime() const;
    // Threads: any.
    virtual int GetDebounceSpan() const;

protected:
    // Atomic, all five: the main and command threads enable and set them, the
    // input disables, and the write pass on the main thread reads and clears the marks.
    std::atomic<bool> _enableChanged{true};
    std::atomic<bool> _parametersChanged{false};
    std::atomic<bool> _enabled{true};
    std::atomic<int> _debounceTime{DefaultDebounceTime};
    std::atomic<int> _debounceSpan{DefaultDebounceSpan};
};

} // namespace Oru::DevireController::Features
