// The four addresses of the welcome screen, loaded from and checked into the network settings.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/IpAddressViewModel.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"

#include <QObject>

namespace Oru::Quellan::Presentation {

// Main thread only. The address models are members, so the four address properties never
// change object.
class NetworkConfigurationViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Oru::Quellan::Presentation::IpAddressViewModel* ipAddress READ GetIpAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(Oru::Quellan::Presentation::IpAddressViewModel* netmask READ GetNetmask NOTIFY netmaskChanged)
    Q_PROPERTY(Oru::Quellan::Presentation::IpAddressViewModel* gateway READ GetGateway NOTIFY gatewayChanged)
    Q_PROPERTY(Oru::Quellan::Presentation::IpAddressViewModel* stationIpAddress READ GetStationIpAddress
                   NOTIFY stationIpAddressChanged)
    Q_PROPERTY(bool editable READ IsEditable WRITE SetEditable NOTIFY editableChanged)
    Q_PROPERTY(bool validConnection READ IsValidConnection NOTIFY validConnectionChanged)

public:
    // `settings` must outlive the object.
    explicit NetworkConfigurationViewModel(Oru::Wy::Core::NetworkSettings& settings);

    // Loads the four models from the settings.
    void Initialize();
    // Throws QuellanException naming the first marked model, in the order workstation,
    // local address, subnet mask, default gateway, and leaves the settings unchanged;
    // otherwise writes the four addresses into the settings.
    void Save();

    IpAddressViewModel* GetIpAddress() { return &_ipAddress; }
    IpAddressViewModel* GetNetmask() { return &_netmask; }
    IpAddressViewModel* GetGateway() { return &_gateway; }
    IpAddressViewModel* GetStationIpAddress() { return &_stationIpAddress; }

    bool IsEditable() const { return _editable; }
    void SetEditable(bool editable);
    bool IsValidConnection() const { return _validConnection; }
    void SetValidConnection(bool validConnection);

signals:
    void editableChanged();
    void validConnectionChanged();
    void ipAddressChanged();
    void netmaskChanged();
    void gatewayChanged();
    void stationIpAddressChanged();
    void connectionSuccessful();

private:
    Oru::Wy::Core::NetworkSettings& _settings;
    IpAddressViewModel _ipAddress{QString(), this};
    IpAddressViewModel _netmask{QString(), this};
    IpAddressViewModel _gateway{QString(), this};
    IpAddressViewModel _stationIpAddress{QString(), this};
    bool _editable = true;
    bool _validConnection = false;
};

} // namespace Oru::Quellan::Presentation
