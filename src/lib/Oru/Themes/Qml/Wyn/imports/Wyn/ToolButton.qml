import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.ToolButton {
    id: control

    property bool bottomBorderVisible: true

    Wyn.background: Palette.uiBase
    Wyn.foreground: Palette.uiContrast
    Wyn.accent: Palette.theme === Palette.Dark ? Palette.lightBlue400 : Palette.blue600

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    flat: true
    padding: 6
    font.pixelSize: Typography.medium
    font.capitalization: Font.MixedCase

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.checked ? control.Wyn.accent : control.Wyn.foreground
        opacity: control.enabled ? 0.88 : 0.32
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 56
        implicitHeight: 56
        color: Palette.rgba(control.Wyn.background, control.pressed ? 0.24 : control.hovered ? 0.16 : 0)

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 2
            color: control.Wyn.accent
            visible: control.checked && control.bottomBorderVisible
        }
    }
}
