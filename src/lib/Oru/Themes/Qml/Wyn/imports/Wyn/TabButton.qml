import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.TabButton {
    id: control

    Wyn.background: Palette.gray

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 0
    font.pixelSize: 14
    font.bold: control.checked

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.checked ? control.Wyn.accent : control.Wyn.foreground
        opacity: control.checked ? 0.88 : 0.48
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 32
        color: control.Wyn.background
        opacity: control.checked ? 1 : control.down || control.hovered ? 0.5 : 0
    }
}
