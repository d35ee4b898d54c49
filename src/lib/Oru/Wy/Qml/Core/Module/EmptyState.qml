import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Icons 1.0
import Oru.Themes.Wyn 2.12

// A centred notice for an empty list: icon, title, message and an optional action.
Pane {
    id: root

    property var color: Palette.grayLight
    // The character code of an icon of Icons.
    property var icon: undefined
    property string title: ""
    property string message: ""
    property string action: ""

    signal actionTriggered()

    Wyn.background: color

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Item {
            Layout.fillHeight: true
        }

        Label {
            visible: root.icon !== undefined
            text: root.icon !== undefined ? String.fromCharCode(root.icon) : ""
            font.family: Icons.fontFamily
            font.pixelSize: 48
            color: Palette.white
            opacity: 0.48
            Layout.alignment: Qt.AlignHCenter
        }

        Label {
            visible: root.title !== ""
            text: root.title
            font.pixelSize: 18
            font.bold: true
            color: Palette.white
            opacity: 0.48
            Layout.alignment: Qt.AlignHCenter
        }

        Label {
            visible: root.message !== ""
            text: root.message
            font.pixelSize: 14
            color: Palette.white
            opacity: 0.48
            Layout.alignment: Qt.AlignHCenter
        }

        Button {
            visible: root.action !== ""
            text: root.action
            highlighted: true
            Layout.alignment: Qt.AlignHCenter

            onClicked: root.actionTriggered()
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
