import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtQuick.Controls 2.12
import QtQuick.Controls.Material 2.12
import QtQuick.Controls.Material.impl 2.12
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

T.Dialog {
    id: control

    Wyn.background: Palette.grayDark

    anchors.centerIn: parent

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    padding: 16

    enter: Transition {
        NumberAnimation { property: "scale"; from: 0.9; to: 1.0; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutCubic; duration: 150 }
    }

    exit: Transition {
        NumberAnimation { property: "scale"; from: 1.0; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
    }

    background: Rectangle {
        radius: 3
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

    header: Rectangle {
        implicitHeight: 41
        radius: 3
        color: Palette.grayDark

        Text {
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 16
            text: control.title
            font.pixelSize: Typography.large
            font.bold: true
            color: Palette.uiContrast
            elide: Text.ElideRight
        }

        Button {
            id: closeButton

            objectName: control.objectName + "-buttonClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            flat: true
            font.family: Icons.fontFamily
            text: String.fromCharCode(Icons.Clear)
            onClicked: control.reject()
        }
    }

    footer: DialogButtonBox {
        implicitHeight: 41
        visible: count > 0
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
