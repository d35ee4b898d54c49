import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.GroupBox {
    id: control

    property bool titleCentered: false

    Wyn.background: Palette.gray
    Wyn.foreground: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitLabelWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12
    spacing: 6
    topPadding: padding + (label ? label.implicitHeight : 0) + 6
    font.pixelSize: Typography.larger

    label: Item {
        x: 0
        y: 0
        width: control.width
        implicitWidth: title.implicitWidth
        implicitHeight: title.implicitHeight * 2 - 2

        Text {
            id: title

            x: control.titleCentered ? (parent.width - width) / 2 : control.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            font: control.font
            color: control.Wyn.foreground
            opacity: control.enabled ? 0.80 : 0.32
            elide: Text.ElideRight
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Palette.rgba(control.Wyn.foreground, 0.16)
        }
    }

    background: Rectangle {
        width: control.width
        height: control.height
        radius: 2
        color: control.Wyn.background
    }
}
