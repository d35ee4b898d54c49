import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Themes.Wyn 2.12

// One button of a dialog's model; a button without text is not shown.
Button {
    id: button

    property var viewModel

    text: button.viewModel ? button.viewModel.text : ""
    enabled: button.viewModel ? button.viewModel.enabled : false
    visible: text !== ""
    focusPolicy: Qt.NoFocus
    Wyn.background: button.viewModel ? button.viewModel.color : Palette.gray
    onClicked: button.viewModel.clicked()
}
