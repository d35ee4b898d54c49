import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Wy.Qml 1.0

// A row of exclusive toggle buttons, one per element of `items`.
RowLayout {
    id: root

    property var items: []
    property int currentIndex: 0
    // The checked button's text; derived, not to be set.
    readonly property string currentValue: group.checkedButton ? group.checkedButton.text : ""
    property int focusPolicy: Qt.NoFocus
    property bool interactive: true
    // -1: the button's implicit size.
    property int preferredButtonWidth: -1
    property int preferredButtonHeight: -1

    spacing: 0

    ButtonGroup {
        id: group

        exclusive: true
    }

    Repeater {
        model: root.items

        ButtonsGroupItem {
            objectName: modelData
            text: modelData
            ButtonGroup.group: group
            // The button's own toggling leaves this binding in place.
            checked: root.currentIndex === index
            enabled: root.interactive || checked
            focusPolicy: root.focusPolicy
            Layout.preferredWidth: root.preferredButtonWidth
            Layout.preferredHeight: root.preferredButtonHeight

            onCheckedChanged: {
                if (checked)
                    root.currentIndex = index
            }
        }
    }
}
