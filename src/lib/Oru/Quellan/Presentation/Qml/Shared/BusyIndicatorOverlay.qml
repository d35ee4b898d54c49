import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// A running busy indicator with a message over whatever lies below.
Pane {
    id: root

    property string message: ""

    opacity: 0.9
    Wyn.background: Palette.uiBase

    ColumnLayout {
        anchors.centerIn: parent

        BusyIndicator {
            running: true
            Layout.alignment: Qt.AlignHCenter
        }

        Label {
            text: root.message
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
