// The one-line text of the network settings.
#include "Oru/Wy/Core/Network/NetworkSettings.h"

namespace Oru::Wy::Core {

std::string NetworkSettings::ToString() const
{
    return "Local : " + local.ToString() + " - " + "Subnet Mask : " + subnetMask.ToString() + " - " +
           "Default Gateway : " + defaultGateway.ToString() + " - " + "Workstation : " + workstation.ToString();
}

} // namespace Oru::Wy::Core
