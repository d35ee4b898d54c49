import QtQuick 2.12
import QtQuick.Controls 2.12

Item {
    objectName: "page"
    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: Qt.quit()

    SwipeView {
        id: view
        objectName: "swipe"
        anchors.fill: parent
        interactive: true
        clip: true
        currentIndex: indicator.currentIndex

        Repeater {
            id: pages
            model: _images
            Loader {
                objectName: "loader" + index
                active: SwipeView.isCurrentItem || SwipeView.isNextItem || SwipeView.isPreviousItem
                sourceComponent: Image {
                    objectName: "image" + index
                    source: display
                    fillMode: Image.Pad
                }
            }
        }
    }

    PageIndicator {
        id: indicator
        objectName: "indicator"
        interactive: true
        // The repeater's count changes once; the view's grows page by page as the
        // repeater adds them, and each change would rebuild every dot.
        count: pages.count
        currentIndex: view.currentIndex
        anchors.bottom: view.bottom
        anchors.horizontalCenter: parent.horizontalCenter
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
