// The common base of a module's features: visitor entry points, the write hook and the notification period.
#pragma once

#include <QMetaType>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <future>
#include <vector>

namespace Oru::DevireController::Communication {
class ICommunicationProtocol;
}

namespace Oru::DevireController::Features {

class FeaturesVisitor;
class ConstFeaturesVisitor;

// Features are shared: the module holds each one, and button features hold
// the features they are built on. The constructor registers the argument
// types of the feature signals, so that they can be delivered across threads.
class Feature : public QObject
{
    Q_OBJECT

public:
    // The period every feature asks for unless it sets another.
    static constexpr uint16_t DefaultNotificationPeriod = 50;

    Feature();
    ~Feature() override;

    // Threads: main, web.
    virtual void Accept(FeaturesVisitor& visitor) = 0;
    // Threads: main, web.
    virtual void Accept(const ConstFeaturesVisitor& visitor) const = 0;
    // Does nothing by default.
    // Threads: main, bus.
    virtual void Stop();
    // A feature with outputs appends one future per pending write and clears
    // its change marks when the write is done. Does nothing by default.
    // Threads: main.
    virtual void WriteModified(Communication::ICommunicationProtocol& protocol,
                               std::vector<std::future<void>>& futures);

    // Milliseconds between the notifications this feature wants; 0 is no wish.
    // Threads: any.
    uint16_t GetNotificationPeriod() const { return _notificationPeriod.load(); }
    // Threads: any.
    void SetNotificationPeriod(uint16_t milliseconds) { _notificationPeriod.store(milliseconds); }

protected:
    // Registers a signal argument type under its full name and under
    // `shortName`, as signals spell it without its namespace, so that queued
    // connections deliver it. Returns true, for a function-local static.
    template <class T>
    static bool RegisterSignalArgument(const char* shortName)
    {
        qRegisterMetaType<T>();
        qRegisterMetaType<T>(shortName);
        return true;
    }

private:
    // Programs set it while the module protocol reads it when it starts notifications.
    std::atomic<uint16_t> _notificationPeriod{DefaultNotificationPeriod};
};

} // namespace Oru::DevireController::Features
