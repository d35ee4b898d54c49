// The lever (T-bar) feature: the last reported position after the value filter.
#pragma once

#include "Oru/DevireController/Features/Feature.h"

#include <QMetaType>

#include <atomic>

namespace Oru::DevireController {
class IValueFilterProvider;
}

namespace Oru::DevireController::Features {

// The argument of LeverFeature::changed.
struct LeverEventArgs
{
    // After the value filter.
    int position = 0;
};

// The module protocol's Lever stores the position and emits the signal on the
// input thread; web-service threads read it, so it is an atomic.
class LeverFeature : public Feature
{
    Q_OBJECT

public:
    // The lever asks for notifications every 100 ms, not 50.
    static constexpr uint16_t LeverNotificationPeriod = 100;

    LeverFeature();

    // Threads: main, web.
    void Accept(FeaturesVisitor& visitor) override;
    // Threads: main, web.
    void Accept(const ConstFeaturesVisitor& visitor) const override;

    // 1: a module has one lever.
    // Threads: any.
    virtual int GetCount() const;
    // The base does nothing; the protocol's lever rebuilds its value table.
    // Threads: main.
    virtual void SetFilter(const IValueFilterProvider* filter);

    // Threads: any.
    int GetValue() const { return _position.load(); }

signals:
    // Threads: main, command.
    void changed(const LeverEventArgs& args);

protected:
    // Atomic: reports store it on the main or command thread while web threads read it.
    std::atomic<int> _position{0};
};

} // namespace Oru::DevireController::Features

Q_DECLARE_METATYPE(Oru::DevireController::Features::LeverEventArgs)
