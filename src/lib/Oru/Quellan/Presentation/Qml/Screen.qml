import QtQuick 2.12
import QtQuick.Controls 2.12

// One page of the screen stack at the application's scale; its children go into a focus scope.
Page {
    id: page

    property var viewModel
    default property alias content: scope.data

    width: 800
    height: 480
    transform: Scale {
        xScale: applicationViewModel.scale
        yScale: applicationViewModel.scale
    }

    StackView.onRemoved: {
        page.destroy()
        screensStackViewModel.eraseItemBeingDeleted()
    }

    FocusScope {
        id: scope

        anchors.fill: parent
        focus: true
    }
}
