import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Wy.Qml 1.0
import Oru.Quellan 1.0

// The workstation's address and the panel's own address, subnet mask and gateway.
FocusScope {
    id: root

    property var configurationViewModel

    objectName: "configurationScreen"

    function forceActiveFocusOnFirstIpAddressByte() {
        stationIpAddress.forceActiveFocusOnFirstByte()
    }

    implicitHeight: column.implicitHeight

    Component.onCompleted: forceActiveFocusOnFirstIpAddressByte()

    ColumnLayout {
        id: column

        anchors.fill: parent
        spacing: 0

        Item {
            Layout.preferredHeight: 16
        }

        Label {
            id: networkConfigurationLabel

            objectName: ObjectNameGenerator.getName(root, "networkConfigurationLabel")
            text: "Network Configuration"
            font.pixelSize: 24
            horizontalAlignment: Text.AlignHCenter
            Layout.preferredHeight: 35
            Layout.fillWidth: true
        }

        Item {
            Layout.preferredHeight: 16
        }

        GroupBox {
            title: "Workstation"
            titleCentered: true
            Layout.preferredWidth: 370
            Layout.alignment: Qt.AlignHCenter
            background: Item {
            }

            GridLayout {
                columns: 2
                columnSpacing: 12

                Label {
                    text: "IP Address:"
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: gatewayLabel.implicitWidth
                }

                IpAddress {
                    id: stationIpAddress

                    objectName: ObjectNameGenerator.getName(root, "pmxWynBoxIpAddressTextField")
                    value: root.configurationViewModel ? root.configurationViewModel.stationIpAddress : null
                }
            }
        }

        Item {
            Layout.preferredHeight: 8
        }

        GroupBox {
            title: "Redize Zovar"
            titleCentered: true
            Layout.preferredWidth: 370
            Layout.alignment: Qt.AlignHCenter
            background: Item {
            }

            GridLayout {
                columns: 2
                rows: 3
                columnSpacing: 12

                Label {
                    text: "IP Address:"
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: gatewayLabel.implicitWidth
                }

                IpAddress {
                    id: ipAddress

                    objectName: ObjectNameGenerator.getName(root, "ipAddressTextField")
                    value: root.configurationViewModel ? root.configurationViewModel.ipAddress : null
                }

                Label {
                    text: "Subnet Mask:"
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: gatewayLabel.implicitWidth
                }

                IpAddress {
                    id: netmask

                    objectName: ObjectNameGenerator.getName(root, "localNetworkTextField")
                    value: root.configurationViewModel ? root.configurationViewModel.netmask : null
                }

                Label {
                    id: gatewayLabel

                    text: "Default Gateway:"
                    horizontalAlignment: Text.AlignRight
                }

                IpAddress {
                    id: gateway

                    objectName: ObjectNameGenerator.getName(root, "localGatewayTextField")
                    value: root.configurationViewModel ? root.configurationViewModel.gateway : null
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
