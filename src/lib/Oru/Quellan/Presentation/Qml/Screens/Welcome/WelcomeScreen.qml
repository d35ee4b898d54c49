import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Wy.Qml 1.0
import Oru.Quellan 1.0

// The welcome screen: the network configuration, the numeric pad with "Connect", and the
// dialogs of the connect-and-update flow.
Screen {
    id: root

    objectName: "devireWindow.welcomePage"
    padding: 0
    viewModel: welcomeScreenViewModel

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.visible
        onActivated: root.viewModel.connect()
    }

    // Reaches the model under the modal dialogs too, which decides whether it acts.
    Shortcut {
        sequence: "Ctrl+Alt+D"
        context: Qt.ApplicationShortcut
        onActivated: root.viewModel.accessMaintenance()
    }

    // Names are made on the named owner itself: the controls' content items carry their
    // type's name and would be taken for the nearest named ancestor.
    header: SettingToolBar {
        id: topBar

        objectName: ObjectNameGenerator.getName(root, "topBar")
        draggable: applicationViewModel.isFrameLess
        viewModel: root.viewModel.settingToolBarViewModel
        visible: root.viewModel.ready
        onAboutButtonClicked: about.open()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ConfigurationScreen {
            id: configuration

            objectName: ObjectNameGenerator.getName(root, "operatorStationConfiguration")
            Layout.alignment: Qt.AlignTop | Qt.AlignLeft
            Layout.topMargin: 30
            Layout.fillWidth: true
            Layout.preferredWidth: 390
            configurationViewModel: root.viewModel.configuration
            Wyn.background: Palette.gray
            focus: true
        }

        Rectangle {
            Layout.alignment: Qt.AlignRight
            Layout.fillHeight: true
            implicitWidth: 265
            color: Palette.gray

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                NumericPad {
                    name: ObjectNameGenerator.getName(root, "numericPad")
                    viewModel: welcomeScreenViewModel.numericPadViewModel
                    displayMode: NakedNumericPad.ZeroAndDot
                    contentTopMargin: 102
                    contentBottomMargin: 0
                    contentLeftMargin: 13
                    contentRightMargin: 13
                    implicitWidth: 222
                    Layout.alignment: Qt.AlignHCenter
                }

                Button {
                    text: "Connect"
                    Layout.alignment: Qt.AlignBottom
                    Layout.fillWidth: true
                    Layout.margins: 8
                    implicitHeight: 40
                    highlighted: true
                    focusPolicy: Qt.NoFocus
                    onClicked: root.viewModel.connect()
                }
            }
        }
    }

    Pane {
        anchors.fill: parent
        visible: !root.viewModel.ready
        Wyn.background: Palette.uiBase

        BusyIndicator {
            anchors.centerIn: parent
            running: true
            implicitWidth: 32
            Wyn.accent: Palette.rgba(Palette.uiContrast, 0.48)
        }
    }

    BusyDialog {
        viewModel: root.viewModel.installationDialogViewModel
    }

    Dialog {
        viewModel: root.viewModel.updateDialogViewModel
    }

    Dialog {
        viewModel: root.viewModel.errorDialogViewModel
        onVisibleChanged: {
            if (!visible)
                configuration.forceActiveFocusOnFirstIpAddressByte()
        }
    }

    OSUpdateNeededDialog {
    }

    AboutDialog {
        id: about

        showVersionInHeader: true
        anchors.centerIn: undefined
        x: 37
        y: 0
        width: 724
        height: 400
    }

    ExtractLogsDialog {
    }
}
