// The jog dial feature: the last movement with the reported brake, and a program's brake request.
#pragma once

#include "Oru/DevireController/Features/Feature.h"

#include <QMetaType>

#include <atomic>

namespace Oru::DevireController {
class IValueFilterProvider;
}

namespace Oru::DevireController::Features {

// The argument of DialFeature::changed.
struct DialEventArgs
{
    // A module has one dial: always 0.
    int index = 0;
    // The movement of this report after the value filter, in signed steps.
    int value = 0;
    // The brake state the module reported with the movement.
    bool brake = false;
};

// Dial reports arrive on the input thread, brake requests on program threads
// and the write runs where the module's writes run: every field is an atomic.
// The module protocol's Dial fills the values and writes the request.
class DialFeature : public Feature
{
    Q_OBJECT

public:
    DialFeature();

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // 1: a module has one dial.
    // Threads: any.
    virtual int GetCount() const;
    // Whether a brake request waits to be written.
    // Threads: any.
    virtual bool IsDirty() const;
    // The base does nothing; the protocol's dial rebuilds its value table.
    // Threads: main.
    virtual void SetFilter(const IValueFilterProvider* filter);

    // Asks to brake (true) or release the dial. A request equal to the
    // reported brake is dropped, also while an opposite one is pending.
    // Threads: main, web.
    void SetBrake(bool brake);
    // Threads: any.
    int GetValue() const { return _value.load(); }
    // The brake state as the module last reported it.
    // Threads: any.
    bool GetBrake() const { return _brake.load(); }
    // Threads: any.
    bool GetRequestedBrake() const { return _requestedBrake.load(); }

signals:
    // Threads: main, command.
    void changed(const DialEventArgs& args);

protected:
    // Atomic, all four: reports store the values on the main or command thread,
    // brake requests come from the main and web threads, the write pass reads
    // and clears the mark on the main thread, and any thread may read.
    std::atomic<int> _value{0};
    std::atomic<bool> _brake{false};
    std::atomic<bool> _requestedBrake{false};
    std::atomic<bool> _brakeDirty{false};
};

} // namespace Oru::DevireController::Features

Q_DECLARE_METATYPE(Oru::DevireController::Features::DialEventArgs)
