// A button that shows one icon-font glyph.
import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

Button {
    id: control
    property int iconId: 0
    property int iconSize: control.font.pixelSize * 2
    property alias color: glyph.color
    padding: 2
    implicitWidth: iconSize + padding
    implicitHeight: iconSize + padding

    contentItem: Text {
        id: glyph
        text: control.iconId === 0 ? "" : String.fromCharCode(control.iconId)
        font.family: FontAwesome.fontFamily
        font.pixelSize: control.iconSize
        color: Palette.white
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
