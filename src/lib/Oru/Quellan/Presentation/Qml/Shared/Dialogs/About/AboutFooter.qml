import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// The about dialog's footer: "Extract Logs" and "Ok", the arrows moving between them.
FocusScope {
    id: root

    signal extractLogsRequested()
    signal acceptRequested()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.preferredWidth: 30
        }

        Button {
            id: extractButton

            text: "Extract Logs"
            autoRepeat: false
            implicitWidth: 150
            font.pixelSize: Typography.small
            KeyNavigation.right: okButton
            KeyNavigation.left: okButton
            onClicked: root.extractLogsRequested()
        }

        Item {
            Layout.fillWidth: true
        }

        Button {
            id: okButton

            text: "Ok"
            highlighted: true
            autoRepeat: false
            implicitWidth: 63
            font.pixelSize: Typography.small
            KeyNavigation.right: extractButton
            KeyNavigation.left: extractButton
            onClicked: root.acceptRequested()
            onVisibleChanged: {
                if (visible)
                    forceActiveFocus()
            }
        }

        Item {
            Layout.preferredWidth: 30
        }
    }
}
