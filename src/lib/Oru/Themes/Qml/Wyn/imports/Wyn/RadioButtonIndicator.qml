import QtQuick 2.12
import Oru.Themes.Wyn 2.12

// The circle of a radio button, with a white dot when checked.
Rectangle {
    id: indicator

    property Item control

    implicitWidth: 20
    implicitHeight: 20
    radius: width / 2
    color: control.checked || control.down ? control.Wyn.accent : control.Wyn.background
    opacity: control.enabled ? 1 : 0.32

    Rectangle {
        anchors.centerIn: parent
        width: 12
        height: 12
        radius: width / 2
        color: Palette.white
        scale: indicator.control.checked ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 100 } }
    }
}
