import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

T.SpinBox {
    id: control

    // Holding a button for speedUpInterval steps by speedUpStepSize until it is released.
    property int normalStepSize: 1
    property int speedUpStepSize: 3
    readonly property int _speedUpInterval: 1400

    Wyn.background: Palette.grayDarker

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentItem.implicitWidth + 2 * padding
                            + up.implicitIndicatorWidth + down.implicitIndicatorWidth)
    implicitHeight: Math.max(implicitContentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight,
                             up.implicitIndicatorHeight,
                             down.implicitIndicatorHeight)

    editable: true
    stepSize: normalStepSize
    leftPadding: padding + (control.mirrored ? (up.indicator ? up.indicator.width : 0)
                                             : (down.indicator ? down.indicator.width : 0))
    rightPadding: padding + (control.mirrored ? (down.indicator ? down.indicator.width : 0)
                                              : (up.indicator ? up.indicator.width : 0))
    font.family: "Roboto"
    font.pixelSize: 14

    validator: IntValidator {
        bottom: 0
        top: 100
    }

    Timer {
        id: speedUp

        interval: control._speedUpInterval
        repeat: false
        onTriggered: {
            if (control.up.pressed || control.down.pressed)
                control.stepSize = control.speedUpStepSize
        }
    }

    function _buttonPressedChanged(pressed) {
        control.stepSize = control.normalStepSize
        if (pressed)
            speedUp.restart()
        else
            speedUp.stop()
    }

    Connections {
        target: control.up
        function onPressedChanged() { control._buttonPressedChanged(control.up.pressed) }
    }

    Connections {
        target: control.down
        function onPressedChanged() { control._buttonPressedChanged(control.down.pressed) }
    }

    contentItem: TextInput {
        objectName: control.objectName + "-valueItem"
        z: 2
        text: control.textFromValue(control.value, control.locale)
        font: control.font
        color: Palette.uiContrast
        selectionColor: Palette.primary
        selectedTextColor: Palette.white
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints
    }

    up.indicator: Rectangle {
        objectName: control.objectName + "-buttonPlus"
        x: control.mirrored ? 0 : parent.width - width
        height: parent.height
        implicitWidth: 40
        implicitHeight: 40
        color: Palette.rgba(control.Wyn.background, !control.enabled ? 0.2 : control.up.pressed ? 0.72
                                                     : control.up.hovered ? 0.56 : 0.4)

        Text {
            anchors.centerIn: parent
            font.family: Icons.fontFamily
            font.pixelSize: 16
            text: String.fromCharCode(Icons.PlusBig)
            color: Palette.uiContrast
        }
    }

    down.indicator: Rectangle {
        objectName: control.objectName + "-buttonMinus"
        x: control.mirrored ? parent.width - width : 0
        height: parent.height
        implicitWidth: 40
        implicitHeight: 40
        color: Palette.rgba(control.Wyn.background, !control.enabled ? 0.2 : control.down.pressed ? 0.72
                                                     : control.down.hovered ? 0.56 : 0.4)

        Text {
            anchors.centerIn: parent
            font.family: Icons.fontFamily
            font.pixelSize: 16
            text: String.fromCharCode(Icons.MinusBig)
            color: Palette.uiContrast
        }
    }

    background: Item {
        implicitWidth: 140
        implicitHeight: 40

        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 43
            anchors.rightMargin: 43
            color: Palette.rgba(Palette.grayDarker, 0.4)
        }
    }
}
