import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Wy.Qml 1.0

// The tiles of a list model page by page, with a tab per page and a page indicator. The
// type PaginatedListModel must have been registered before this loads.
Page {
    id: root

    // A list model whose rows expose "viewModel" and which has `count`.
    property var model
    property Component delegate
    property Component fillerDelegate: TileItem {}
    property alias emptyState: emptyState
    property real columnSpacing: 16
    property int columns: 4
    property real rowSpacing: 16
    property int rows: 3
    property int contentPadding: 16
    property int contentTopPadding: contentPadding
    property int contentBottomPadding: contentPadding
    property int contentLeftPadding: contentPadding
    property int contentRightPadding: contentPadding
    property alias tabBar: tabView
    property alias pageIndicator: indicator
    property alias currentPage: tabView.currentIndex
    property alias count: tabView.count
    property bool vertical: false
    property int flow: GridLayout.LeftToRight

    function prevPage() {
        if (currentPage > 0)
            pages.currentPageIndex = pages.currentPageIndex - 1
    }

    function nextPage() {
        if (currentPage < count - 1)
            pages.currentPageIndex = pages.currentPageIndex + 1
    }

    padding: 0
    Wyn.background: Palette.gray

    PaginatedListModel {
        id: pages

        source: root.model ? root.model : null
        itemsPerPage: root.rows * root.columns
    }

    header: TabView {
        id: tabView

        width: root.width
        tabWidth: 80
        implicitHeight: 43
        model: pages.count
        visible: pages.count > 0
        currentIndex: pages.currentPageIndex

        onCurrentIndexChanged: {
            if (currentIndex >= 0 && pages.currentPageIndex !== currentIndex)
                pages.currentPageIndex = currentIndex
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: !root.model || root.model.count === 0 ? 0 : 1

        EmptyState {
            id: emptyState
        }

        SwipeView {
            id: swipe

            clip: true
            orientation: root.vertical ? Qt.Vertical : Qt.Horizontal
            currentIndex: pages.currentPageIndex

            onCurrentIndexChanged: {
                if (currentIndex >= 0 && pages.currentPageIndex !== currentIndex)
                    pages.currentPageIndex = currentIndex
            }

            Repeater {
                model: pages

                Loader {
                    property var pageModel: model.viewModel

                    active: SwipeView.isCurrentItem || SwipeView.isNextItem || SwipeView.isPreviousItem
                    sourceComponent: TileLayout {
                        model: pageModel
                        delegate: root.delegate
                        fillerDelegate: root.fillerDelegate
                        rows: root.rows
                        columns: root.columns
                        rowSpacing: root.rowSpacing
                        columnSpacing: root.columnSpacing
                        flow: root.flow
                        topPadding: root.contentTopPadding
                        bottomPadding: root.contentBottomPadding
                        leftPadding: root.contentLeftPadding
                        rightPadding: root.contentRightPadding
                    }
                }
            }
        }
    }

    footer: ToolBar {
        Wyn.background: Palette.uiBase
        implicitHeight: indicator.visible ? indicator.implicitHeight + 6 : 0

        PageIndicator {
            id: indicator

            anchors.centerIn: parent
            interactive: true
            count: swipe.count
            currentIndex: swipe.currentIndex
            visible: swipe.count > 1

            onCurrentIndexChanged: {
                if (currentIndex >= 0)
                    swipe.setCurrentIndex(currentIndex)
            }
        }
    }
}
