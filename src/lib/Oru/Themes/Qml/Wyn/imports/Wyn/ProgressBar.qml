import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.ProgressBar {
    id: control

    Wyn.background: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        id: track

        implicitWidth: 240
        implicitHeight: 8
        clip: control.indeterminate

        Rectangle {
            width: control.visualPosition * track.width
            height: track.height
            radius: 5
            color: control.Wyn.accent
            visible: !control.indeterminate

            Behavior on width { NumberAnimation { duration: 100 } }
        }

        Rectangle {
            id: sliding

            width: track.width / 3
            height: track.height
            radius: 5
            color: control.Wyn.accent
            visible: control.indeterminate

            NumberAnimation on x {
                id: slide

                from: -track.width
                to: track.width
                duration: 1500
                loops: Animation.Infinite
                running: control.indeterminate && control.visible
            }
        }

        onWidthChanged: if (slide.running) slide.restart()
    }

    background: Rectangle {
        implicitWidth: 240
        implicitHeight: 8
        y: (control.height - height) / 2
        height: 8
        radius: 5
        color: Palette.rgba(control.Wyn.background, 0.16)
    }
}
