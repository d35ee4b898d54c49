import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.ApplicationWindow {
    id: window

    Wyn.background: Palette.uiBase

    color: window.Wyn.background

    overlay.modal: Rectangle {
        color: Palette.rgba(Palette.black, 0.56)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    overlay.modeless: Rectangle {
        color: Palette.rgba(Palette.black, 0.56)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
