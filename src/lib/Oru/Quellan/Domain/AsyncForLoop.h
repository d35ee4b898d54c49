// A loop that starts item i + 1 only once item i has reported its result, then hands over all results.
#pragma once

#include "Oru/Quellan/Domain/IAsyncForLoop.h"

#include <QList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Oru::Quellan::Domain {

// Qt main thread only: items report their results there.
template <typename T>
class AsyncForLoop : public IAsyncForLoop
{
public:
    using ItemOperation = std::function<void(int, std::function<void(const T&)>)>;
    using CompletionOperation = std::function<void(const std::vector<T>&)>;

    // `item` must call its callback exactly once per call, at once or later.
    AsyncForLoop(int count, ItemOperation item, CompletionOperation completion)
        : _count(count), _item(std::move(item)), _completion(std::move(completion))
    {
    }

    void Start() override
    {
        if (_count < 1) {
            _completion(_results);
            emit Terminated(*this);
            return;
        }
        ItemExecute();
    }

    void ItemExecute()
    {
        _item(_index, [this](const T& result) { Callback(result); });
    }

    void Callback(const T& result)
    {
        _results.push_back(result);
        ++_index;
        if (_index == _count) {
            _completion(_results);
            // The loop may be gone after this.
            emit Terminated(*this);
            return;
        }
        ItemExecute();
    }

private:
    int _index = 0;
    const int _count;
    std::vector<T> _results;
    const ItemOperation _item;
    const CompletionOperation _completion;
};

// Keeps every started loop alive until it has terminated.
class AsyncFor
{
public:
    AsyncFor() = delete;

    // Registers `loop` and starts it; the loop is released inside its own Terminated.
    static void Start(std::shared_ptr<IAsyncForLoop> loop);
    // The loops started and not yet terminated.
    static const QList<std::shared_ptr<IAsyncForLoop>>& Running() { return _list; }

private:
    // Main thread only.
    static QList<std::shared_ptr<IAsyncForLoop>> _list;
};

} // namespace Oru::Quellan::Domain
