// The network settings that the welcome screen shows first.
#include "Oru/Quellan/Infrastructure/NetworkSettingsSelection.h"

#include <utility>

namespace Oru::Quellan::Infrastructure {

using Oru::Wy::Core::IpAddress;
using Oru::Wy::Core::NetworkSettings;

// Picks the settings to show by asking the host's network cards about each candidate in turn.
// GetSettings goes through the candidates twice, first only those that name a workstation and then
// all of them, and stops at the first interface found. The constructors differ only in whether
// candidates, a workstation text or both are given.
NetworkSettingsSelection::NetworkSettingsSelection(std::vector<std::shared_ptr<NetworkSettings>> candidates,
                                                   NetworkCardsCreator cards)
    : NetworkSettingsSelection(std::move(candidates), std::string(), std::move(cards))
{
}

NetworkSettingsSelection::NetworkSettingsSelection(std::vector<std::shared_ptr<NetworkSettings>> candidates,
                                                   std::string workstation, NetworkCardsCreator cards)
    : _candidates(std::move(candidates)), _workstation(std::move(workstation)), _cards(std::move(cards))
{
}

NetworkSettingsSelection::NetworkSettingsSelection(std::string workstation, NetworkCardsCreator cards)
    : NetworkSettingsSelection({}, std::move(workstation), std::move(cards))
{
}

NetworkSettings NetworkSettingsSelection::GetSettings() const
{
    NetworkSettings result{};
    const auto workstation = IpAddress::TryParseIpv4(_workstation.c_str());
    if (workstation.second)
        result.workstation = workstation.first;
    // Made anew on every call, so each selection asks a card list created for it.
    const std::shared_ptr<Oru::Wy::Core::INetworkCards> cards = _cards();

    for (const auto& candidate : _candidates) {
        // A first candidate without a workstation therefore loses to a second one that has both a
        // workstation and an interface.
        if (!candidate || candidate->workstation.IsEmpty())
            continue;
        // The lookup's reference is the candidate's mask; stored settings hold none.
        result = cards->GetSettings(candidate->subnetMask);
        if (!result.local.IsEmpty()) {
            result.workstation = candidate->workstation;
            result.defaultGateway = candidate->defaultGateway;
            return result;
        }
    }
    // Reached only when no candidate with a workstation has an interface. The lookup's answer is
    // returned as it is, without the candidate's workstation or gateway.
    for (const auto& candidate : _candidates) {
        if (!candidate)
            continue;
        result = cards->GetSettings(candidate->subnetMask);
        if (!result.local.IsEmpty())
            return result;
    }
    // Each lookup overwrites the whole result, so the workstation text survives only when no
    // candidate was looked up.
    return result;
}

} // namespace Oru::Quellan::Infrastructure
