import QtQuick 2.12
import QtQuick.Controls 2.12

// One key of the numeric pad. It takes no focus, so that the field being edited keeps it,
// and sends its key on press.
Button {
    id: root

    property var buttonWidth: 76
    property var buttonHeight: 42
    property var numpadViewModel
    // A Qt key code.
    property int key

    implicitWidth: buttonWidth
    implicitHeight: buttonHeight
    focusPolicy: Qt.NoFocus
    font.bold: false
    font.pixelSize: 22
    flat: true
    flat2: true

    onPressed: numpadViewModel.onKeyPressed(key)
}
