import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One page of tiles: a tile per row of `model`, then fillers up to rows × columns.
Pane {
    id: root

    property Component delegate
    property Component fillerDelegate
    property var model
    property alias columns: grid.columns
    property alias rows: grid.rows
    property alias columnSpacing: grid.columnSpacing
    property alias rowSpacing: grid.rowSpacing
    property alias flow: grid.flow

    GridLayout {
        id: grid

        anchors.fill: parent

        Repeater {
            id: tiles

            model: root.model

            Loader {
                property var itemViewModel: model.viewModel

                sourceComponent: root.delegate
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        Repeater {
            model: Math.max(0, grid.rows * grid.columns - tiles.count)

            Loader {
                property var itemViewModel: ({})

                sourceComponent: root.fillerDelegate
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
