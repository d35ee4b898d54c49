// A tile's button: an icon-font glyph, the name and, when there is one, the status on the right.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

Button {
    id: button
    // Kept for the row's tool tip, which the tile does not show.
    property string toolTip
    property int iconCode: 0
    property string status
    implicitWidth: Math.max(32, label.implicitWidth)
    icon.width: 14
    icon.height: 14
    padding: 0

    contentItem: Item {
        RowLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8

            Text {
                objectName: "toolIcon"
                text: button.iconCode === 0 ? "" : String.fromCharCode(button.iconCode)
                font.family: FontAwesome.fontFamily
                font.pixelSize: 14
                color: Palette.white
                verticalAlignment: Text.AlignVCenter
                Layout.preferredWidth: 14
                Layout.alignment: Qt.AlignVCenter
            }

            Label {
                id: label
                objectName: "toolLabel"
                text: button.text
                color: Palette.white
                font.pixelSize: Typography.small
                verticalAlignment: Text.AlignVCenter
                Layout.alignment: Qt.AlignVCenter
            }

            Item {
                Layout.fillWidth: true
            }

            Label {
                objectName: "toolStatus"
                text: button.status
                visible: text !== ""
                color: Palette.white
                font.pixelSize: Typography.small
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }
}
