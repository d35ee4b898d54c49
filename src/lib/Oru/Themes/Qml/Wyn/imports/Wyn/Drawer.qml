import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtQuick.Controls.Material 2.12
import QtQuick.Controls.Material.impl 2.12
import Oru.Themes.Wyn 2.12

T.Drawer {
    id: control

    Wyn.background: Palette.gray

    parent: T.Overlay.overlay

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    topPadding: control.edge === Qt.BottomEdge
    leftPadding: control.edge === Qt.RightEdge
    rightPadding: control.edge === Qt.LeftEdge
    bottomPadding: control.edge === Qt.TopEdge

    enter: Transition { SmoothedAnimation { velocity: 5 } }
    exit: Transition { SmoothedAnimation { velocity: 5 } }

    background: Rectangle {
        color: control.Wyn.background

        // The shadow comes from a copy beneath the surface: where the elevation effect
        // cannot draw (the software renderer), only the shadow is missing.
        Rectangle {
            z: -1
            anchors.fill: parent
            color: parent.color
            visible: control.position > 0

            layer.enabled: control.position > 0
            layer.effect: ElevationEffect {
                elevation: 8
                fullHeight: true
            }
        }
    }

    T.Overlay.modal: Rectangle {
        color: Palette.rgba(Palette.black, 0.56)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    T.Overlay.modeless: Rectangle {
        color: Palette.rgba(Palette.black, 0.56)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
