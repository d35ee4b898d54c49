// A blocking first-in first-out queue shared between threads.
#pragma once

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Oru::Wy::Core {

// Any number of producers; each queue of the system has one consumer at a time.
// A producer signals the condition only while a consumer waits on it.
template <typename T>
class ConcurrentQueue
{
public:
    ConcurrentQueue() = default;
    ConcurrentQueue(const ConcurrentQueue&) = delete;
    ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

    void Push(const T& item)
    {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _queue.push_back(item);
            wake = _waiting != 0;
        }
        if (wake)
            _condition.notify_one();
    }

    // Moves `item` in before the first queued element for which
    // `before(item, queued)` holds, else at the back.
    void Insert(T&& item, std::function<bool(const T& item, const T& queued)>&& before)
    {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            auto position = _queue.begin();
            while (position != _queue.end() && !before(item, *position))
                ++position;
            // insert() at begin() pushes at the front, which in an empty deque
            // takes a new node on every call; appending fills the current one.
            if (position == _queue.end())
                _queue.push_back(std::move(item));
            else
                _queue.insert(position, std::move(item));
            wake = _waiting != 0;
        }
        if (wake)
            _condition.notify_one();
    }

    // Never waits; an empty queue is a precondition failure.
    T Pop()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        PRECONDITION(!_queue.empty(), "Queue is empty");
        T item = std::move(_queue.front());
        _queue.pop_front();
        return item;
    }

    // Waits up to `timeout` (milliseconds::max() waits without limit) for an
    // element; false leaves `item` untouched. A time-out of zero or less, or
    // an element already queued, returns without waiting.
    bool TryPop(T& item, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_queue.empty() && timeout > std::chrono::milliseconds::zero()) {
            const auto predicate = [this] { return !_queue.empty(); };
            ++_waiting;
            if (timeout == std::chrono::milliseconds::max())
                _condition.wait(lock, predicate);
            else
                _condition.wait_until(lock, DeadlineAfter(timeout), predicate);
            --_waiting;
        }
        if (_queue.empty())
            return false;
        item = std::move(_queue.front());
        _queue.pop_front();
        return true;
    }

    // TryPop that also returns false, without an element, once `stop` holds.
    // `stop` is called under the queue's lock, so a Wake that follows the
    // change it reads is never missed.
    bool TryPop(T& item, std::chrono::milliseconds timeout, const std::function<bool()>& stop)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_queue.empty() && timeout > std::chrono::milliseconds::zero() && !stop()) {
            const auto predicate = [this, &stop] { return !_queue.empty() || stop(); };
            ++_waiting;
            if (timeout == std::chrono::milliseconds::max())
                _condition.wait(lock, predicate);
            else
                _condition.wait_until(lock, DeadlineAfter(timeout), predicate);
            --_waiting;
        }
        if (_queue.empty() || stop())
            return false;
        item = std::move(_queue.front());
        _queue.pop_front();
        return true;
    }

    // Wakes every waiting consumer to test its stop condition again.
    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
        }
        _condition.notify_all();
    }

    bool IsEmpty() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _queue.empty();
    }

    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _queue.size();
    }

    // Destroys every element; wakes nobody.
    void Clear()
    {
        std::deque<T> old;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            old.swap(_queue);
        }
    }

private:
    // Guards _queue and _waiting.
    mutable std::mutex _mutex;
    std::condition_variable _condition;
    std::deque<T> _queue;
    // Consumers inside a wait on _condition.
    std::size_t _waiting = 0;
};

} // namespace Oru::Wy::Core
