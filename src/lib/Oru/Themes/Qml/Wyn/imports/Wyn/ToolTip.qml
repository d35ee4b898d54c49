import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.ToolTip {
    id: control

    Wyn.background: Palette.theme === Palette.Dark ? "#ececec" : "#424242"
    Wyn.foreground: Palette.theme === Palette.Dark ? "#000000" : "#ffffff"
    Wyn.accent: Palette.theme === Palette.Dark ? Palette.lightBlue400 : Palette.blue600

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 3

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 8
    padding: 8
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        color: control.Wyn.foreground
        opacity: 0.72
    }

    background: Rectangle {
        radius: 2
        color: control.Wyn.background
    }
}
