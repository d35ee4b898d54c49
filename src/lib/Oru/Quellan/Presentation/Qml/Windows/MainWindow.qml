import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Window 2.2
import Oru.Wy.Qml 1.0
import Oru.Quellan 1.0

// The launcher's window: the screen stack at the application's scale, with the busy overlay above it.
ApplicationWindow {
    id: window

    objectName: "launcherWindow"
    width: 800 * applicationViewModel.scale
    height: 480 * applicationViewModel.scale
    flags: Qt.Window | (applicationViewModel.isFrameLess ? Qt.FramelessWindowHint : Qt.WindowTitleHint)
    title: "Devire"
    visibility: applicationViewModel.isFullScreen ? Window.FullScreen : Window.Windowed
    visible: true

    Component.onCompleted: {
        if (!applicationViewModel.isFullScreen) {
            x = (Screen.width - width) / 2
            y = (Screen.height - height) / 2
        }
    }

    ScreensStack {
        id: stackView

        width: 800 * applicationViewModel.scale
        height: 480 * applicationViewModel.scale
        anchors.centerIn: parent
        focus: true

        Keys.onEscapePressed: {
            if (applicationViewModel.isFrameLess)
                window.close()
        }
    }

    BusyIndicatorOverlay {
        id: busyIndicator

        objectName: ObjectNameGenerator.getName(window, "busyIndicator")
        anchors.fill: parent
        message: applicationViewModel.busyMessage
        visible: applicationViewModel.busy
    }
}
