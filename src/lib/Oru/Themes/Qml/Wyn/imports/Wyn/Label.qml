import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.Label {
    id: control

    Wyn.foreground: Palette.uiContrast

    color: control.Wyn.foreground
    opacity: control.enabled ? 0.88 : 0.12
    linkColor: Palette.theme === Palette.Dark ? Palette.lightBlue400 : Palette.blue600
    font.pixelSize: Typography.medium
}
