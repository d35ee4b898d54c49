// The four addresses of the welcome screen, loaded from and checked into the network settings.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/NetworkConfigurationViewModel.h"

#include "Oru/Quellan/Domain/QuellanException.h"

namespace Oru::Quellan::Presentation {

NetworkConfigurationViewModel::NetworkConfigurationViewModel(Oru::Wy::Core::NetworkSettings& settings)
    : _settings(settings)
{
}

void NetworkConfigurationViewModel::Initialize()
{
    // Overwrites whatever was typed into the models and not saved.
    _ipAddress.Set(_settings.local);
    _netmask.Set(_settings.subnetMask);
    _gateway.Set(_settings.defaultGateway);
    _stationIpAddress.Set(_settings.workstation);
}

void NetworkConfigurationViewModel::Save()
{
    // The order of the rows decides which message is thrown: with both the netmask and the gateway
    // marked, the caller gets "Invalid sub net mask". The rows refer to the member models, so no
    // model is copied.
    const struct
    {
        const IpAddressViewModel& model;
        const char* message;
    } checks[] = {
        {_stationIpAddress, "Invalid Pmx Wyn Box address"},
        {_ipAddress, "Invalid local address"},
        {_netmask, "Invalid sub net mask"},
        {_gateway, "Invalid gateway address"},
    };
    // The loop ends before the first assignment below, so the settings never hold a mix of old and
    // new addresses.
    for (const auto& check : checks) {
        if (check.model.HasError())
            throw Oru::Quellan::Domain::QuellanException(ORU_SOURCE_INFO, check.message, 0);
    }
    _settings.workstation = _stationIpAddress.Ipv4();
    _settings.local = _ipAddress.Ipv4();
    _settings.subnetMask = _netmask.Ipv4();
    _settings.defaultGateway = _gateway.Ipv4();
}

void NetworkConfigurationViewModel::SetEditable(bool editable)
{
    // Without this test, setting the same value again would emit the signal and make QML bindings
    // evaluate for nothing.
    if (_editable == editable)
        return;
    _editable = editable;
    emit editableChanged();
}

void NetworkConfigurationViewModel::SetValidConnection(bool validConnection)
{
    if (_validConnection == validConnection)
        return;
    _validConnection = validConnection;
    emit validConnectionChanged();
}

} // namespace Oru::Quellan::Presentation
