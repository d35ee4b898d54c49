import QtQuick 2.12
import QtQuick.Controls 2.12

Item {
    objectName: "page"
    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: Qt.quit()

    Loader {
        objectName: "loader"
        anchors.fill: parent
        sourceComponent: Image {
            objectName: "image"
            source: _source
            fillMode: Image.Pad
        }
    }

    Button {
        objectName: "quit"
        text: "Quit"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50
        onClicked: Qt.quit()
    }
}
