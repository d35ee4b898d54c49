import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Icons 1.0
import Oru.Wy.Qml 1.0

// A scrollable row of numbered tabs; the arrows page by the number of visible tabs.
ToolBar {
    id: root

    // The number of tabs.
    property int model: 0
    property int tabWidth: 78
    property alias currentIndex: bar.currentIndex
    property alias count: bar.count
    property Component delegate: TabItem {}
    property Component leftCornerItem: Item {}
    property Component rightCornerItem: Item {}
    property int _visibleTabs: bar.contentItem.width / tabWidth

    // Clamps the index to the tabs, selects it and scrolls it to the start of the visible area.
    function _moveTo(index) {
        index = Math.max(index, 0)
        index = Math.min(index, model - 1)
        // Through the setter, so that a binding of currentIndex stays.
        bar.setCurrentIndex(index)
        bar.contentItem.positionViewAtIndex(index, ListView.Beginning)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            sourceComponent: root.leftCornerItem
            Layout.fillHeight: true
        }

        ToolButton {
            objectName: ObjectNameGenerator.getName(root, "arrowLeft")
            visible: bar.contentItem.visibleArea.xPosition > 0
            opacity: 0.64
            text: String.fromCharCode(Icons.Angle_left)
            font.family: Icons.fontFamily
            font.pixelSize: 14
            Layout.preferredWidth: root.tabWidth
            Layout.fillHeight: true

            onClicked: root._moveTo(root.currentIndex - root._visibleTabs)
        }

        TabBar {
            id: bar

            Layout.fillWidth: true
            Layout.fillHeight: true
            // The tabs take the bar's content height: the whole bar, which the view's
            // height decides, so that each tab and its background line up with the bar.
            // The bar's own implicit height is the style's, not its content's.
            implicitHeight: implicitBackgroundHeight + topInset + bottomInset
            contentHeight: availableHeight

            // Without a highlight range, so that the arrows' paging decides what is shown.
            contentItem: ListView {
                model: bar.contentModel
                currentIndex: bar.currentIndex
                spacing: bar.spacing
                orientation: ListView.Horizontal
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.AutoFlickIfNeeded
                snapMode: ListView.SnapToItem
                highlightMoveDuration: 0
                highlightRangeMode: ListView.NoHighlightRange
                clip: true
            }

            Repeater {
                model: root.model

                TabButton {
                    id: tab

                    width: root.tabWidth
                    checked: bar.currentIndex === index
                    contentItem: Loader {
                        property var tab: tab
                        property int tabIndex: index

                        sourceComponent: root.delegate
                    }
                }
            }
        }

        ToolButton {
            objectName: ObjectNameGenerator.getName(root, "arrowRight")
            visible: bar.contentItem.visibleArea.widthRatio + bar.contentItem.visibleArea.xPosition < 1
            opacity: 0.64
            text: String.fromCharCode(Icons.Angle_right)
            font.family: Icons.fontFamily
            font.pixelSize: 14
            Layout.preferredWidth: root.tabWidth
            Layout.fillHeight: true

            onClicked: root._moveTo(root.currentIndex + root._visibleTabs)
        }

        Loader {
            sourceComponent: root.rightCornerItem
            Layout.fillHeight: true
        }
    }
}
