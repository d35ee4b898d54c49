import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.MenuItem {
    id: control

    Wyn.background: Palette.gray
    Wyn.foreground: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 12
    font.pixelSize: Typography.medium

    indicator: null

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.hovered ? Palette.white : control.Wyn.foreground
        opacity: control.enabled ? 1 : 0.32
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 32
        color: control.Wyn.accent
        visible: control.hovered
        opacity: control.pressed ? 1 : 0.78
    }
}
