import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Icons 1.0

// A tool button that shows one icon character; it never takes the focus.
ToolButton {
    property int iconCharCode: 0
    property int pixelSize: 22
    property string fontFamily: FontAwesome.fontFamily

    text: String.fromCharCode(iconCharCode)
    font.family: fontFamily
    font.pixelSize: pixelSize
    focusPolicy: Qt.NoFocus
}
