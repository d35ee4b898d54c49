import QtQuick 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Wy.Qml 1.0

// The numeric pad in a frame; `name` becomes the inner pad's object name.
Rectangle {
    id: root

    property var name: ""
    property alias viewModel: pad.viewModel
    property alias displayMode: pad.displayMode
    property int buttonWidth: 76
    property int buttonHeight: 42
    property int buttonRowSpacing: 8
    property int buttonColumnSpacing: 6
    property int contentTopMargin: 39
    property int contentBottomMargin: 39
    property int contentLeftMargin: 0
    property int contentRightMargin: 0

    border.width: 1
    border.color: Palette.uiBase
    color: Palette.gray
    implicitWidth: 265

    ColumnLayout {
        anchors.fill: parent

        NakedNumericPad {
            id: pad

            objectName: root.name
            buttonWidth: root.buttonWidth
            buttonHeight: root.buttonHeight
            buttonRowSpacing: root.buttonRowSpacing
            buttonColumnSpacing: root.buttonColumnSpacing
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            Layout.topMargin: root.contentTopMargin
            Layout.bottomMargin: root.contentBottomMargin
            Layout.leftMargin: root.contentLeftMargin
            Layout.rightMargin: root.contentRightMargin
        }
    }
}
