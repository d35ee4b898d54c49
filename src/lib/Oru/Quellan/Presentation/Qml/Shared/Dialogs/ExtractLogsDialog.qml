import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// The log extraction's popup: busy while it runs, then its outcome with Cancel, Retry or Ok.
Popup {
    id: dialog

    modal: true
    clip: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 16
    visible: extractLogsViewModel.visible

    onVisibleChanged: {
        if (visible)
            cancelButton.forceActiveFocus()
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.preferredHeight: 4
        }

        Label {
            text: extractLogsViewModel.title
            font.pixelSize: Typography.large
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }

        Item {
            Layout.preferredHeight: 8
        }

        Item {
            visible: extractLogsViewModel.busy
            Layout.preferredHeight: 8
        }

        Item {
            visible: extractLogsViewModel.busy
            implicitHeight: busyRow.implicitHeight
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                id: busyRow

                anchors.centerIn: parent

                BusyIndicator {
                    running: visible
                    implicitWidth: 16
                    implicitHeight: 16
                }

                Label {
                    text: "Extracting..."
                }
            }
        }

        Label {
            text: extractLogsViewModel.message
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumHeight: 28

            Button {
                id: cancelButton

                text: "Cancel"
                visible: extractLogsViewModel.cancelVisible
                Layout.fillWidth: true
                KeyNavigation.right: retryButton
                KeyNavigation.left: okButton
                onClicked: extractLogsViewModel.close()
            }

            Button {
                id: retryButton

                text: "Retry"
                highlighted: true
                Wyn.accent: Palette.red600
                visible: extractLogsViewModel.retryVisible
                Layout.fillWidth: true
                KeyNavigation.right: okButton
                KeyNavigation.left: cancelButton
                onClicked: extractLogsViewModel.execute()
            }

            Button {
                id: okButton

                text: "Ok"
                highlighted: true
                visible: extractLogsViewModel.okVisible
                Layout.fillWidth: true
                KeyNavigation.right: cancelButton
                KeyNavigation.left: retryButton
                onClicked: extractLogsViewModel.close()
            }
        }
    }
}
