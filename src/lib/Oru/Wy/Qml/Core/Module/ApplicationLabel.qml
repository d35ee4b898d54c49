import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Themes.Wyn 2.12

// The program's name in the DINOT-Black font.
Label {
    objectName: "appLogo"
    text: "NAME"
    opacity: 0.88
    bottomPadding: 2
    font.family: "DINOT-Black"
    font.pixelSize: Typography.large
    font.letterSpacing: 0.4
    color: Palette.uiContrast
}
