import QtQuick 2.12
import QtQuick.Layouts 1.12
import QtQuick.Controls 2.12

ApplicationWindow {
    objectName: "window"
    visibility: "FullScreen"
    visible: true

    property var images: [
        "qrc:/quorvel/images/mire.png",
        "qrc:/quorvel/images/sharpness.png",
        "qrc:/quorvel/images/blacktest.png",
        "qrc:/quorvel/images/colorbands.png",
        "qrc:/quorvel/images/grayscale.png",
        "qrc:/quorvel/images/text.png",
        "qrc:/quorvel/images/white.png",
        "qrc:/quorvel/images/black.png",
        "qrc:/quorvel/images/red.png",
        "qrc:/quorvel/images/green.png",
        "qrc:/quorvel/images/blue.png"
    ]

    SwipeView {
        id: view
        objectName: "swipe"
        anchors.fill: parent
        interactive: true
        clip: true
        focus: true
        currentIndex: indicator.currentIndex
        Keys.onPressed: {
            if (event.key === Qt.Key_Escape)
                Qt.quit()
        }

        Repeater {
            model: images.length
            Loader {
                objectName: "loader" + index
                active: SwipeView.isCurrentItem || SwipeView.isNextItem || SwipeView.isPreviousItem
                sourceComponent: Item {
                    Image {
                        objectName: "image" + index
                        anchors.fill: parent
                        source: images[index]
                        fillMode: Image.Pad
                    }
                    Button {
                        objectName: "quit" + index
                        text: "Quit"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 50
                        onClicked: Qt.quit()
                    }
                }
            }
        }
    }

    PageIndicator {
        id: indicator
        objectName: "indicator"
        interactive: true
        count: view.count
        currentIndex: view.currentIndex
        anchors.bottom: view.bottom
        anchors.horizontalCenter: view.horizontalCenter
        delegate: Rectangle {
            objectName: "dot" + index
            implicitWidth: 8
            implicitHeight: 8
            radius: width / 2
            color: "#808080"
            opacity: index === indicator.currentIndex ? 0.95 : pressed ? 0.7 : 0.45
        }
    }
}
