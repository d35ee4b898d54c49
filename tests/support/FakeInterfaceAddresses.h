// An interface address list stand-in that replays a scripted list and counts its reads.
#pragma once

#include "Oru/Wy/Core/Network/IInterfaceAddresses.h"

#include <atomic>
#include <optional>
#include <vector>

namespace Oru::Testing {

class FakeInterfaceAddresses : public Oru::Wy::Core::IInterfaceAddresses
{
public:
    // Without a list, Read reports that none could be read.
    explicit FakeInterfaceAddresses(std::optional<std::vector<Oru::Wy::Core::InterfaceAddress>> entries)
        : _entries(std::move(entries))
    {
    }

    std::optional<std::vector<Oru::Wy::Core::InterfaceAddress>> Read() const override
    {
        ++_reads;
        return _entries;
    }

    int Reads() const { return _reads; }

private:
    std::optional<std::vector<Oru::Wy::Core::InterfaceAddress>> _entries;
    mutable std::atomic<int> _reads{0};
};

} // namespace Oru::Testing
