import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Wy.Qml 1.0

// The numeric pad's keys without frame: one to nine, then the row chosen by displayMode.
Item {
    id: pad

    enum DisplayMode {
        Zero,
        ZeroAndDot,
        ZeroAndArrows
    }

    property var viewModel
    property var buttonWidth: 76
    property var buttonHeight: 42
    property int buttonRowSpacing: 8
    property int buttonColumnSpacing: 6
    // A DisplayMode; Zero by default.
    property int displayMode: 0

    implicitWidth: 3 * buttonWidth + 2 * buttonColumnSpacing
    implicitHeight: 4 * buttonHeight + 3 * buttonRowSpacing

    ColumnLayout {
        anchors.fill: parent
        spacing: pad.buttonRowSpacing

        GridLayout {
            columns: 3
            rows: 3
            rowSpacing: pad.buttonRowSpacing
            columnSpacing: pad.buttonColumnSpacing
            Layout.fillWidth: true
            Layout.fillHeight: true

            Repeater {
                model: 9

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "button" + (index + 1))
                    text: String(index + 1)
                    key: Qt.Key_1 + index
                    flat: true
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }

        StackLayout {
            currentIndex: pad.displayMode
            Layout.fillWidth: true
            Layout.preferredHeight: pad.buttonHeight
            Layout.maximumHeight: pad.buttonHeight

            RowLayout {
                Item {
                    Layout.fillWidth: true
                }

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "button0")
                    text: "0"
                    key: Qt.Key_0
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                }

                Item {
                    Layout.fillWidth: true
                }
            }

            RowLayout {
                spacing: pad.buttonColumnSpacing

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "buttonEmpty")
                    enabled: false
                    text: ""
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                    Layout.fillWidth: true
                }

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "button0")
                    text: "0"
                    key: Qt.Key_0
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                    Layout.fillWidth: true
                }

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "buttonDot")
                    text: "."
                    key: Qt.Key_Period
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                }
            }

            RowLayout {
                spacing: pad.buttonColumnSpacing

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "arrowLeft")
                    text: "<"
                    key: Qt.Key_Left
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                    Layout.fillWidth: true
                }

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "button0")
                    text: "0"
                    key: Qt.Key_0
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                    Layout.fillWidth: true
                }

                NumericPadButton {
                    objectName: ObjectNameGenerator.getName(pad, "arrowRight")
                    text: ">"
                    key: Qt.Key_Right
                    numpadViewModel: pad.viewModel
                    buttonWidth: pad.buttonWidth
                    buttonHeight: pad.buttonHeight
                    Layout.fillWidth: true
                }
            }
        }
    }
}
