import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.Frame {
    id: control

    Wyn.background: "transparent"

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12

    background: Rectangle {
        radius: 2
        color: control.Wyn.background
        border.color: Palette.rgba(Palette.uiContrast, 0.16)
    }
}
