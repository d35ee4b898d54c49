import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// The notice that a new operating system is installed first; its "Ok" accepts it.
Popup {
    id: dialog

    objectName: "osUpdateNeededDialog"
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 16
    visible: osUpdateNeededDialogViewModel.visible

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            text: "Redize Zovar OS update needed"
            font.bold: true
            font.pixelSize: Typography.large
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
        }

        Label {
            text: "Devire will be rebooted during this process."
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 8
            Layout.rightMargin: 8
        }

        Item {
            Layout.preferredHeight: 12
        }

        Button {
            text: "Ok"
            highlighted: true
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            onClicked: osUpdateNeededDialogViewModel.accept()
        }
    }
}
