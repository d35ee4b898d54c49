import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Quellan 1.0

// One IPv4 address as four number fields on the rows of its model.
FocusScope {
    id: root

    property IpAddressViewModel value
    property Item firstByte: null

    function forceActiveFocusOnFirstByte() {
        if (root.firstByte)
            root.firstByte.forceActiveFocus()
    }

    implicitWidth: 180
    implicitHeight: row.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: root.Wyn.background
        opacity: 0.16
        radius: 2
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: root.activeFocus ? Palette.lightBlue400 : Palette.uiContrast
        opacity: root.activeFocus ? 0.48 : hover.hovered ? 0.08 : 0
        radius: 2
    }

    HoverHandler {
        id: hover
    }

    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 0

        Repeater {
            model: root.value

            RowLayout {
                spacing: 0
                Layout.fillWidth: true

                Label {
                    text: "."
                    visible: index > 0
                }

                IpAddressByte {
                    id: numberField

                    row: model
                    Layout.fillWidth: true

                    Component.onCompleted: {
                        if (index === 0)
                            root.firstByte = numberField
                    }
                }
            }
        }
    }
}
