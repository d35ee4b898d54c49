import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Oru.Themes.Wyn 2.12

// The support contacts, four to a row.
GridLayout {
    id: root

    property alias model: repeater.model
    property int infoFontSize: Typography.small
    property int titleFontSize: Typography.medium
    property int spacing: 0

    columns: 4
    columnSpacing: 1
    rowSpacing: 1

    Repeater {
        id: repeater

        model: SupportInformationModel {
        }

        Rectangle {
            color: "transparent"
            Layout.preferredWidth: root.width / 4
            Layout.fillHeight: true

            ColumnLayout {
                spacing: root.spacing

                Label {
                    text: name
                    font.pixelSize: root.titleFontSize
                    color: root.Wyn.accent
                }

                Item {
                    Layout.preferredHeight: 10 - root.spacing
                }

                Label {
                    text: phone
                    font.pixelSize: root.infoFontSize
                }

                Label {
                    text: mobile
                    font.pixelSize: root.infoFontSize
                }

                Label {
                    text: mail
                    font.pixelSize: root.infoFontSize
                    color: root.Wyn.accent
                }
            }
        }
    }
}
