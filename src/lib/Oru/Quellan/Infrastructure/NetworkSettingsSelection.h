// The network settings that the welcome screen shows first.
#pragma once

#include "Oru/Wy/Core/Network/INetworkCards.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Quellan::Infrastructure {

using NetworkCardsCreator = std::function<std::shared_ptr<Oru::Wy::Core::INetworkCards>()>;

class NetworkSettingsSelection
{
public:
    // The candidates are shared, not copied; `cards` makes the host's card list.
    explicit NetworkSettingsSelection(std::vector<std::shared_ptr<Oru::Wy::Core::NetworkSettings>> candidates,
                                      NetworkCardsCreator cards = &Oru::Wy::Core::INetworkCards::Create);
    NetworkSettingsSelection(std::vector<std::shared_ptr<Oru::Wy::Core::NetworkSettings>> candidates,
                             std::string workstation,
                             NetworkCardsCreator cards = &Oru::Wy::Core::INetworkCards::Create);
    explicit NetworkSettingsSelection(std::string workstation,
                                      NetworkCardsCreator cards = &Oru::Wy::Core::INetworkCards::Create);

    // The interface of the first candidate with a workstation address, with that
    // candidate's workstation and gateway; else the first interface found for any
    // candidate; else the last answer (all zero), or the workstation text alone without
    // candidates.
    Oru::Wy::Core::NetworkSettings GetSettings() const;

private:
    std::vector<std::shared_ptr<Oru::Wy::Core::NetworkSettings>> _candidates;
    std::string _workstation;
    NetworkCardsCreator _cards;
};

} // namespace Oru::Quellan::Infrastructure
