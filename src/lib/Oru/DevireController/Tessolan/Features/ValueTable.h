// The 256-entry table from a report byte to the value a program sees, rebuilt when the filter changes.
#pragma once

#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <array>
#include <cstdint>

namespace Oru::DevireController::Tessolan::Features {

class ValueTable
{
public:
    // `raw` gives the unfiltered value of a report byte.
    using RawValue = int (*)(uint8_t byte);

    ValueTable(RawValue raw, const IValueFilterProvider* filter) : _raw(raw), _values(Build(raw, filter)) {}

    // The filter runs outside the lock; readers wait only for the swap.
    // Threads: main.
    void SetFilter(const IValueFilterProvider* filter)
    {
        const Table table = Build(_raw, filter);
        Oru::Wy::Core::MutexLock lock(_mutex);
        _values = table;
    }

    // Threads: any.
    int Get(uint8_t byte) const
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        return _values[byte];
    }

private:
    using Table = std::array<int, 256>;

    static Table Build(RawValue raw, const IValueFilterProvider* filter)
    {
        Table table{};
        for (int b = 0; b < 256; ++b) {
            const int value = raw(static_cast<uint8_t>(b));
            table[static_cast<std::size_t>(b)] = filter ? filter->GetFilteredValue(value) : value;
        }
        return table;
    }

    const RawValue _raw;
    // Guards _values, which a new filter from the main thread replaces while
    // reports on the main or command thread read it.
    mutable Oru::Wy::Core::Mutex _mutex;
    Table _values ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController::Tessolan::Features
