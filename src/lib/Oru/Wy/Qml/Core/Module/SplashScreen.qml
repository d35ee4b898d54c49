import QtQuick 2.12
import QtQuick.Layouts 1.3
import QtQuick.Window 2.12
import QtQuick.Controls 2.12
import Oru.Icons 1.0
import Oru.Themes.Wyn 2.12

// The start-up window, bound to the context property "splashScreenViewModel".
Window {
    id: root

    property string imageSource

    width: 658
    height: 310
    flags: Qt.SplashScreen
    screen: Qt.application.screens[0]
    x: screen.virtualX + (screen.width - width) / 2
    y: screen.virtualY + (screen.height - height) / 2
    color: "#00000000"
    visible: splashScreenViewModel.visible

    Image {
        anchors.fill: parent
        source: root.imageSource
    }

    RowLayout {
        x: 150
        y: 227

        BusyIndicator {
            Wyn.accent: Wyn.foreground
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
        }

        Label {
            text: splashScreenViewModel.message
            font.pixelSize: 12
        }
    }

    Label {
        x: 52
        y: 102
        opacity: 0.48
        text: splashScreenViewModel.version
    }

    ToolButton {
        x: 571
        y: 36
        width: 24
        height: 24
        flat: true
        text: String.fromCharCode(Icons.Close_small)
        font.family: Icons.fontFamily

        onClicked: Qt.quit(0)
    }
}
