import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: 32
        implicitHeight: 32

        Text {
            id: glyph

            anchors.fill: parent
            font.family: Icons.fontFamily
            font.pixelSize: Math.min(width, height)
            text: String.fromCharCode(Icons.Loading)
            color: control.Wyn.accent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: control.running ? 1 : 0
            visible: opacity > 0

            Behavior on opacity { OpacityAnimator { duration: 250 } }

            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1900
                loops: Animation.Infinite
                running: control.visible && control.running
            }
        }
    }
}
