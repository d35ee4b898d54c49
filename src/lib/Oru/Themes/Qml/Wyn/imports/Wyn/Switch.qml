import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.Switch {
    id: control

    Wyn.background: Palette.grayLighter
    Wyn.accent: Palette.lightBlue600

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    spacing: 8
    font.pixelSize: Typography.medium

    indicator: Item {
        // The track inside a touch margin on each side.
        readonly property int margin: 16

        implicitWidth: 26 + 2 * margin
        implicitHeight: 10 + 2 * margin
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2

        Rectangle {
            id: track

            x: parent.margin
            y: parent.margin
            width: 26
            height: 10
            radius: height / 2
            color: control.checked ? control.Wyn.accent : control.Wyn.background
        }

        Rectangle {
            x: track.x + control.visualPosition * (track.width - width)
            y: (parent.height - height) / 2
            width: 14
            height: 14
            radius: width / 2
            color: Palette.white
            scale: control.pressed ? 1.5 : 1

            Behavior on scale { NumberAnimation { duration: 250 } }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Palette.uiContrast
        opacity: control.enabled ? 0.88 : 0.5
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
