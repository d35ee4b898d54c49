import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

// The about dialog's header: the names of the panel application and of the operating system,
// with their versions when shown, and the button that closes the dialog.
Item {
    id: root

    property bool showVersion: false

    signal rejectRequested()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            text: "PMX-WYN"
            font.bold: true
            font.pixelSize: Typography.medium
            Layout.leftMargin: 16
        }

        Label {
            text: "v " + (typeof pmxWynVersion !== "undefined" ? pmxWynVersion : "")
            font.pixelSize: Typography.small
            opacity: 0.48
            visible: root.showVersion
        }

        Label {
            text: "-"
            font.pixelSize: Typography.small
            opacity: 0.48
            visible: root.showVersion
        }

        Label {
            text: "OS"
            font.bold: true
            font.pixelSize: Typography.medium
        }

        Label {
            text: "v " + (typeof osVersion !== "undefined" ? osVersion : "")
            font.pixelSize: Typography.small
            opacity: 0.48
            visible: root.showVersion
        }

        Item {
            Layout.fillWidth: true
        }
    }

    Button {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        flat: true
        flat2: true
        text: String.fromCharCode(Icons.Clear)
        font.family: Icons.fontFamily
        onClicked: root.rejectRequested()
    }
}
