import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtQuick.Controls.Material 2.12
import QtQuick.Controls.Material.impl 2.12
import Oru.Themes.Wyn 2.12

T.Popup {
    id: control

    Wyn.background: Palette.gray

    anchors.centerIn: parent

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12

    enter: Transition {
        NumberAnimation { property: "scale"; from: 0.9; to: 1.0; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutCubic; duration: 150 }
    }

    exit: Transition {
        NumberAnimation { property: "scale"; from: 1.0; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
    }

    background: Rectangle {
        radius: 2
        color: control.Wyn.background

        // The shadow comes from a copy beneath the surface: where the elevation effect
        // cannot draw (the software renderer), only the shadow is missing.
        Rectangle {
            z: -1
            anchors.fill: parent
            radius: parent.radius
            color: parent.color

            layer.enabled: true
            layer.effect: ElevationEffect {
                elevation: 8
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
