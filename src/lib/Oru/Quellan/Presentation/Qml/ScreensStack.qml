import QtQuick 2.12
import QtQuick.Controls 2.12

// The pages of the screen stack model: one page per pushed screen, made from its component.
StackView {
    id: stack

    property var viewModel: screensStackViewModel

    objectName: "stackView"

    function createPage(screenViewModel) {
        var component = Qt.createComponent(screenViewModel.component)
        if (component.status !== Component.Ready)
            console.error("Failed to load component : " + component.errorString())
        var page = component.status === Component.Ready
                ? component.createObject(stack, { "viewModel": screenViewModel }) : null
        if (page === null)
            console.error("Failed to create object : " + screenViewModel.component)
        return page
    }

    function setCurrentEnabled(enabled) {
        if (stack.currentItem)
            stack.currentItem.enabled = enabled
    }

    Connections {
        target: stack.viewModel ? stack.viewModel : null

        function onPushed(screenViewModel) {
            stack.setCurrentEnabled(false)
            var page = stack.createPage(screenViewModel)
            if (page !== null)
                stack.push(page)
        }

        function onReplaced(screenViewModel) {
            stack.setCurrentEnabled(false)
            var page = stack.createPage(screenViewModel)
            if (page !== null)
                stack.replace(page)
        }

        function onPopped() {
            stack.pop()
            stack.setCurrentEnabled(true)
        }
    }
}
