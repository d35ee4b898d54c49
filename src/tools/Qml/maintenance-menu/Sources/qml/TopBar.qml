// The menu's top bar: the label, the current page's title, the test-driver notice and the exit button; dragging moves the window.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Window 2.2
import Oru.DevireController.ViewModels 1.0
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0
import Oru.Wy.Qml 1.0

Pane {
    id: bar
    objectName: "topBar"
    property bool draggable: true
    property TopBarViewModel model
    property ToolsCategoryViewModel container
    Wyn.background: Palette.grayDark
    implicitHeight: 48
    padding: 0

    MouseArea {
        objectName: "topBarDrag"
        anchors.fill: row
        acceptedButtons: Qt.LeftButton
        property point pressedAt: Qt.point(0, 0)
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            bar.Window.window.x += mouse.x - pressedAt.x
            bar.Window.window.y += mouse.y - pressedAt.y
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 20
        spacing: 8

        ApplicationLabel {
            text: "PMX-WYN"
        }

        Item {
            Layout.fillWidth: true
        }

        Label {
            objectName: "testDriverNotice"
            text: "TEST DRIVER\nKEYS DISABLED"
            font.bold: true
            color: Palette.lightBlue600
            Layout.alignment: Qt.AlignVCenter
            visible: options.isTestDriver
        }

        IconToolButton {
            objectName: "exitButton"
            iconId: FontAwesome.SignOut
            iconSize: 32
            Layout.alignment: Qt.AlignRight
            onClicked: Qt.quit()
        }
    }

    Label {
        objectName: "topBarTitle"
        anchors.centerIn: row
        font.pixelSize: Typography.larger
        text: bar.container && bar.container.currentItem ? bar.container.currentItem.objectName
                                                         : (bar.model ? bar.model.title : "")
    }
}
