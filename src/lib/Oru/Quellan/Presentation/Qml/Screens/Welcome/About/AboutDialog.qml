import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Quellan 1.0

// The about dialog: the support contacts, loaded when the dialog is made.
AboutLayout {
    id: root

    showVersionInHeader: false

    Loader {
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.leftMargin: 18
        asynchronous: true
        source: "../../../Shared/Dialogs/About/SupportInformation.qml"
    }
}
