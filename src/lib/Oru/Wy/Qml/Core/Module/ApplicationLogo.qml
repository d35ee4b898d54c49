import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12
import Oru.Wy.Qml 1.0

// The maker's logo, a thin red line and the program's name.
Item {
    property alias text: label.text

    objectName: "appLogo"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row

        anchors.centerIn: parent
        spacing: 15

        Image {
            source: "MakerLogo.png"
        }

        Rectangle {
            implicitWidth: 1
            implicitHeight: 32
            color: Palette.red600
        }

        ApplicationLabel {
            id: label
        }
    }
}
