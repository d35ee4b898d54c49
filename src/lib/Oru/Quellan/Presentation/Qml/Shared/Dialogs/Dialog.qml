import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// A modal message with a title, a text and the buttons of its model; only the model closes it.
Popup {
    id: dialog

    property var viewModel: dialogViewModel

    objectName: "devireWindow.dialog"
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 16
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

        Label {
            text: dialog.viewModel ? dialog.viewModel.text : ""
            color: Palette.white
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }

        Item {
            Layout.fillHeight: true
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
