import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Icons 1.0

// A menu item with an icon character before its label.
MenuItem {
    id: root

    property int iconCharCode: 0
    property string label

    hoverEnabled: true

    contentItem: RowLayout {
        spacing: 8

        Label {
            text: String.fromCharCode(root.iconCharCode)
            font.family: FontAwesome.fontFamily
            font.pixelSize: 16
            Layout.preferredWidth: 24
        }

        Label {
            text: root.label
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
