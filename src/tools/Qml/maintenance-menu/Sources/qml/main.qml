// The maintenance menu's window: the top bar, one swipeable page of tiles per category, the page dots.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12
import Oru.DevireController.ViewModels 1.0
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

ApplicationWindow {
    id: window
    objectName: "maintenanceWindow"
    width: 800 * options.scale
    height: 480 * options.scale
    minimumWidth: 400
    minimumHeight: 240
    flags: Qt.Window | (options.isFrameLess ? Qt.FramelessWindowHint : Qt.WindowTitleHint)
    visibility: options.isFullScreen ? Window.FullScreen : Window.Windowed
    visible: true

    Component.onCompleted: {
        if (!options.isFullScreen) {
            x = Screen.width / 2 - width / 2
            y = Screen.height / 2 - height / 2
        }
    }

    // Laid out at 800 by 480, then magnified as a whole.
    ColumnLayout {
        objectName: "menuLayout"
        width: 800
        height: 480
        spacing: 0
        transform: Scale {
            origin.x: 0
            origin.y: 0
            xScale: options.scale
            yScale: options.scale
        }

        TopBar {
            Layout.fillWidth: true
            model: _topBar
            draggable: true
            container: tools
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SwipeView {
                id: pageView
                objectName: "pageView"
                anchors.fill: parent
                clip: true
                currentIndex: tools.currentIndex
                onCurrentIndexChanged: tools.setCurrentIndex(currentIndex)

                Repeater {
                    model: tools

                    Loader {
                        objectName: "pageLoader"
                        readonly property var pageModel: model.viewModel
                        active: SwipeView.isCurrentItem || SwipeView.isNextItem || SwipeView.isPreviousItem

                        sourceComponent: Item {
                            GridView {
                                id: grid
                                objectName: "pageGrid"
                                anchors.fill: parent
                                anchors.margins: 32
                                clip: true
                                model: pageModel
                                cellWidth: 176
                                cellHeight: 48
                                flow: GridView.FlowLeftToRight
                                focus: true
                                highlight: null

                                delegate: ToolHorizontalDelegate {
                                    width: grid.cellWidth - 16
                                    height: grid.cellHeight - 16
                                }
                            }
                        }
                    }
                }
            }
        }

        PageIndicator {
            id: pageIndicator
            objectName: "pageIndicator"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignBottom
            Layout.bottomMargin: 8
            interactive: true
            count: pageView.count
            currentIndex: pageView.currentIndex
            onCurrentIndexChanged: pageView.setCurrentIndex(currentIndex)
        }
    }
}
