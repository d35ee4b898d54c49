import QtQuick 2.12
import QtQuick.Controls.Material 2.12
import Oru.Themes.Wyn 2.12

// The box of a check box: accent when checked, a check mark or a bar for partially checked.
Item {
    id: indicator

    property Item control
    property color accentColor: control.Wyn.accent
    property color boxColor: control.Wyn.background
    // How much the box is shrunk while it pulses on a state change.
    property real shrink: 0

    implicitWidth: 18
    implicitHeight: 18
    opacity: control.enabled ? 1 : 0.32

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - indicator.shrink
        height: parent.height - indicator.shrink
        radius: 2
        color: indicator.control.checkState !== Qt.Unchecked ? indicator.accentColor : indicator.boxColor
        opacity: indicator.control.hovered ? 1 : 0.78

        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutCubic } }

        Image {
            anchors.centerIn: parent
            width: 14
            height: 14
            source: "qrc:/qt-project.org/imports/QtQuick/Controls.2/Material/images/check.png"
            fillMode: Image.PreserveAspectFit
            scale: indicator.control.checkState === Qt.Checked ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 100 } }
        }

        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 3
            color: Palette.white
            scale: indicator.control.checkState === Qt.PartiallyChecked ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 100 } }
        }
    }

    SequentialAnimation {
        id: pulse
        NumberAnimation { target: indicator; property: "shrink"; to: 2; duration: 120 }
        NumberAnimation { target: indicator; property: "shrink"; to: 0; duration: 120 }
    }

    Connections {
        target: indicator.control
        function onCheckStateChanged() { pulse.restart() }
    }
}
