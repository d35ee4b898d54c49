import QtQuick 2.12

// Focuses `control` on press and passes every mouse event on to the items beneath.
MouseArea {
    property var control

    propagateComposedEvents: true

    onPressed: {
        control.forceActiveFocus()
        mouse.accepted = false
    }
    onReleased: mouse.accepted = false
    onClicked: mouse.accepted = false
    onDoubleClicked: mouse.accepted = false
    onPositionChanged: mouse.accepted = false
    onPressAndHold: mouse.accepted = false
}
