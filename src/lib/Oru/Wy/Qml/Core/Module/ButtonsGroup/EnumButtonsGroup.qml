import QtQuick 2.12
import Oru.Wy.Qml 1.0

// The view of an EnumViewModelBase; the view model must be set before completion. The
// index is written across only when it differs, so neither side echoes the other.
ButtonsGroup {
    id: root

    property var viewModel: null
    property bool _completed: false

    items: viewModel ? viewModel.items : []

    onCurrentIndexChanged: {
        if (_completed && viewModel && viewModel.currentIndex !== currentIndex)
            viewModel.currentIndex = currentIndex
    }

    Connections {
        target: root.viewModel

        function onCurrentIndexChanged() {
            if (root.currentIndex !== root.viewModel.currentIndex)
                root.currentIndex = root.viewModel.currentIndex
        }
    }

    Component.onCompleted: {
        if (viewModel)
            currentIndex = viewModel.currentIndex
        _completed = true
    }
}
