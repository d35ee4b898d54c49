import QtQuick 2.12
import Oru.Themes.Wyn 2.12

// One tile of a tile layout; a checkable tile flips `checked` on every click.
Rectangle {
    id: root

    default property alias content: inner.children
    property bool checkable: false
    property bool checked: false
    property bool highlighted: checked
    property bool singular: false
    // Provided by the tile layout's loader.
    property var viewModel: typeof itemViewModel !== "undefined" ? itemViewModel : null
    readonly property alias pressed: area.pressed
    readonly property alias hovered: area.containsMouse

    signal clicked()
    signal toggled()

    Wyn.accent: Palette.blue600
    radius: 3
    color: highlighted ? Wyn.accent
           : pressed ? Palette.rgba(Palette.uiContrast, 0.08)
           : hovered ? Palette.rgba(Palette.uiContrast, 0.04)
           : singular ? Palette.gray : "transparent"
    border.color: highlighted ? Wyn.accent
                  : singular ? Palette.rgba(Palette.uiContrast, 0.48)
                  : Palette.rgba(Palette.uiContrast, 0.16)

    Item {
        id: inner

        anchors.fill: parent
    }

    MouseArea {
        id: area

        anchors.fill: parent
        hoverEnabled: true

        onClicked: {
            root.clicked()
            if (root.checkable) {
                root.checked = !root.checked
                root.toggled()
            }
        }
    }
}
