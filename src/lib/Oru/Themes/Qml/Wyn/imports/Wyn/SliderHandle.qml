import QtQuick 2.12
import Oru.Themes.Wyn 2.12

// The round handle of a slider or a dial.
Rectangle {
    id: handle

    property Item control

    implicitWidth: 13
    implicitHeight: 13
    radius: width / 2
    color: control.enabled ? control.Wyn.accent : Palette.gray
    scale: control.pressed ? 1.25 : 1

    Behavior on scale { NumberAnimation { duration: 200 } }
}
