import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.ToolSeparator {
    id: control

    Wyn.background: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    leftPadding: vertical ? 12 : 5
    rightPadding: vertical ? 12 : 5
    topPadding: vertical ? 5 : 12
    bottomPadding: vertical ? 5 : 12

    contentItem: Rectangle {
        implicitWidth: control.vertical ? 1 : 24
        implicitHeight: control.vertical ? 24 : 1
        color: Palette.rgba(control.Wyn.background, 0.08)
    }
}
