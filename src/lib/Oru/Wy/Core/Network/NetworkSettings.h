// The five addresses of the panel's network configuration.
#pragma once

#include "Oru/Wy/Core/Network/IpAddress.h"

#include <string>

namespace Oru::Wy::Core {

struct NetworkSettings
{
    IpAddress local;
    IpAddress workstation;
    IpAddress defaultGateway;
    IpAddress broadcast;
    IpAddress subnetMask;

    // One line with local, subnet mask, default gateway and workstation; broadcast is left out.
    std::string ToString() const;
};

} // namespace Oru::Wy::Core
