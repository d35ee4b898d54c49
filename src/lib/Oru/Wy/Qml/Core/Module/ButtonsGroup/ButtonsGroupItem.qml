import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Themes.Wyn 2.12

// One button of a ButtonsGroup.
Button {
    checkable: true
    radius: 0
    Wyn.background: Palette.grayDarker
}
