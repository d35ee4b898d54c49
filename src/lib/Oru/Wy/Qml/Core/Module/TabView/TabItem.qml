import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Themes.Wyn 2.12

// The default tab content of TabView: the page number, from 1. `tab` and `tabIndex` come
// from the tab's loader.
Label {
    text: String(tabIndex + 1)
    font: tab.font
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    opacity: tab.checked ? 0.88 : 0.48
    color: tab.checked ? tab.Wyn.accent : tab.Wyn.foreground
}
