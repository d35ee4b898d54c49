import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// A modal message with a busy indicator while its model is loading; only the model closes it.
Popup {
    id: dialog

    property var viewModel: dialogViewModel

    objectName: "devireWindow.dialog"
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 16
    width: 350
    visible: dialog.viewModel ? dialog.viewModel.visible : false
    Wyn.background: Palette.gray

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.preferredHeight: 4
        }

        Label {
            text: dialog.viewModel ? dialog.viewModel.title : ""
            color: Palette.white
            font.bold: true
            font.pixelSize: Typography.large
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }

        Item {
            Layout.preferredHeight: 8
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: block.implicitHeight

            RowLayout {
                id: block

                anchors.centerIn: parent
                width: parent.width

                BusyIndicator {
                    running: visible
                    visible: dialog.viewModel ? dialog.viewModel.loading : false
                    implicitWidth: 16
                    implicitHeight: 16
                    Layout.topMargin: 12
                }

                Label {
                    text: dialog.viewModel ? dialog.viewModel.text : ""
                    color: Palette.white
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                }
            }
        }

        RowLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom

            Repeater {
                model: dialog.viewModel ? dialog.viewModel.buttons : null

                DialogButton {
                    viewModel: model.viewModel
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                }
            }
        }
    }
}
