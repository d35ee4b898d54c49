// Where the launcher keeps the network settings between runs.
#pragma once

#include "Oru/Wy/Core/Network/NetworkSettings.h"

namespace Oru::Quellan::Infrastructure {

class INetworkSettingsSerialization
{
public:
    virtual ~INetworkSettingsSerialization() = default;

    // Changes only the fields that the stored settings hold.
    virtual void Read(Oru::Wy::Core::NetworkSettings& settings) = 0;
    virtual void Write(const Oru::Wy::Core::NetworkSettings& settings) = 0;
};

} // namespace Oru::Quellan::Infrastructure
