import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// A label and a switch in a row. A click anywhere emits clicked(); the owner sets `checked`.
FocusScope {
    id: root

    property alias text: label.text
    property alias textOpacity: label.opacity
    property alias labelOpacity: label.opacity
    property alias checked: control.checked

    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row

        anchors.fill: parent

        Label {
            id: label
        }

        Switch {
            id: control
        }
    }

    MouseArea {
        anchors.fill: parent

        onClicked: root.clicked()
    }
}
