import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Window 2.2
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0
import Oru.Wy.Qml 1.0
import Oru.Quellan 1.0

// The welcome screen's tool bar: the program's name, the test-driver notice and the about button.
ToolBar {
    id: root

    property bool draggable: false
    property var viewModel

    signal aboutButtonClicked()

    objectName: "settingToolBar"
    implicitHeight: 48
    background: Rectangle {
        color: Palette.grayDark
    }

    MouseArea {
        property point pressedAt

        anchors.fill: parent
        enabled: root.draggable
        acceptedButtons: Qt.LeftButton
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            var window = root.Window.window
            if (!window)
                return
            window.x += mouse.x - pressedAt.x
            window.y += mouse.y - pressedAt.y
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        spacing: 8

        ApplicationLabel {
            text: "PMX-WYN"
        }

        Item {
            Layout.fillWidth: true
        }

        Label {
            text: "TEST DRIVER\nKEYS DISABLED"
            color: Palette.lightBlue600
            font.bold: true
            Layout.alignment: Qt.AlignVCenter
            visible: applicationViewModel.isTestDriver
        }

        IconToolButton {
            id: settingsButton

            objectName: ObjectNameGenerator.getName(root, "settingsButton")
            fontFamily: Icons.fontFamily
            iconCharCode: Icons.Help
            implicitWidth: 48
            implicitHeight: 48
            pixelSize: 16
            Wyn.accent: Palette.info
            onClicked: root.aboutButtonClicked()
        }
    }
}
