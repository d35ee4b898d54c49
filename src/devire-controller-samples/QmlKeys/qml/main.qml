import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Controls.Styles 1.4
import QtQuick.Dialogs 1.2
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12

ApplicationWindow {
    objectName: "main"
    title: "Qml"
    visible: true
    width: 800
    height: 600
    minimumWidth: 320
    minimumHeight: 240

    ColumnLayout {
        anchors.fill: parent

        Button {
            text: "Cycle key colours"
            font.pointSize: 24
            onClicked: view.OnKeyColourButtonClicked()
        }
        Label {
            text: "Modules:"
            font.pointSize: 16
        }
        Label {
            objectName: "modules"
            text: info.text
            font.pointSize: 16
        }
        Label {
            objectName: "key"
            text: message.text
            font.pointSize: 16
        }
        Label {
            objectName: "lever"
            text: lever.text
            font.pointSize: 16
        }
        Label {
            objectName: "dial"
            text: dial.text
            font.pointSize: 16
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
