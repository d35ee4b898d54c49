import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12
import "." as Oru

T.Dial {
    id: control

    Wyn.background: "transparent"
    Wyn.accent: Palette.primary

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 100
        x: control.width / 2 - width / 2
        y: control.height / 2 - height / 2
        width: Math.max(64, Math.min(control.width, control.height))
        height: width
        radius: width / 2
        color: control.Wyn.background
        border.color: control.enabled ? control.Wyn.accent : Palette.uiContrast
        opacity: control.enabled ? 1 : 0.32
    }

    handle: Oru.SliderHandle {
        id: handle

        control: control
        implicitWidth: 14
        implicitHeight: 14
        x: control.background.x + control.background.width / 2 - width / 2
        y: control.background.y + control.background.height / 2 - height / 2
        transform: [
            Translate {
                y: -control.background.height * 0.4
            },
            Rotation {
                angle: control.angle
                origin.x: handle.width / 2
                origin.y: handle.height / 2 + control.background.height * 0.4
            }
        ]
    }
}
