// A timer stand-in that the test fires, and the factory that hands it out.
#pragma once

#include "Oru/Wy/Core/Threading/ITimer.h"
#include "Oru/Wy/Core/Threading/ITimerFactory.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Oru::Testing {

class FakeTimer : public Oru::Wy::Core::ITimer
{
public:
    explicit FakeTimer(bool singleShot) : _singleShot(singleShot) {}

    void Start(int milliseconds) override
    {
        _starts.push_back(milliseconds);
        _active = true;
    }
    void Stop() override
    {
        ++_stops;
        _active = false;
    }
    bool IsActive() override { return _active; }

    // Elapses as a QTimer does: an inactive timer does nothing, and a single
    // shot is inactive before its receivers run. Nothing is touched after the
    // signal, since a receiver may release this timer.
    bool Fire()
    {
        if (!_active)
            return false;
        if (_singleShot)
            _active = false;
        emit elapsed();
        return true;
    }

    bool SingleShot() const { return _singleShot; }
    const std::vector<int>& Starts() const { return _starts; }
    int Stops() const { return _stops; }

private:
    const bool _singleShot;
    bool _active = false;
    std::vector<int> _starts;
    int _stops = 0;
};

class FakeTimerFactory : public Oru::Wy::Core::ITimerFactory
{
public:
    struct Made
    {
        std::weak_ptr<FakeTimer> timer;
        bool singleShot;
        std::thread::id thread;
    };

    std::shared_ptr<Oru::Wy::Core::ITimer> Create(bool singleShot) override
    {
        auto timer = std::make_shared<FakeTimer>(singleShot);
        std::lock_guard<std::mutex> lock(_mutex);
        _made.push_back({timer, singleShot, std::this_thread::get_id()});
        return timer;
    }

    std::vector<Made> MadeTimers() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _made;
    }
    // The timer made by the index-th call, or null once it is released.
    std::shared_ptr<FakeTimer> Timer(std::size_t index) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return index < _made.size() ? _made[index].timer.lock() : nullptr;
    }
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _made.size();
    }

private:
    // Guards _made: a factory may be called from several threads.
    mutable std::mutex _mutex;
    std::vector<Made> _made;
};

} // namespace Oru::Testing
