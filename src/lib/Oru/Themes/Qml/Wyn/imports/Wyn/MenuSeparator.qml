import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.MenuSeparator {
    id: control

    Wyn.background: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    topPadding: 0
    bottomPadding: 0

    contentItem: Rectangle {
        implicitWidth: 200
        implicitHeight: 1
        color: Palette.rgba(control.Wyn.background, 0.08)
    }
}
