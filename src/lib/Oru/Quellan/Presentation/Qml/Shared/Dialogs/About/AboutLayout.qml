import QtQuick 2.12
import QtQuick.Controls 2.12 as Controls
import Oru.Themes.Wyn 2.12

// The frame of the about dialog: its header, its content in a pane, and its footer with
// "Extract Logs" and "Ok".
Controls.Dialog {
    id: root

    property bool showVersionInHeader: true
    default property alias content: pane.contentData

    signal extractLogsRequested()

    modal: true
    focus: true
    padding: 0

    Controls.Pane {
        id: pane

        anchors.fill: parent
        padding: 0
        Wyn.background: Palette.gray
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.visible
        onActivated: root.accept()
    }

    header: AboutHeader {
        height: 41
        width: root.width
        showVersion: root.showVersionInHeader
        onRejectRequested: root.reject()
    }

    footer: AboutFooter {
        height: 41
        width: root.width
        onExtractLogsRequested: {
            root.extractLogsRequested()
            extractLogsViewModel.execute()
            root.close()
        }
        onAcceptRequested: root.accept()
    }
}
