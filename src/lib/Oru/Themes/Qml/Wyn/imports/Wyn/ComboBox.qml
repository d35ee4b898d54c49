import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtQuick.Controls 2.12
import QtQuick.Controls.Material 2.12
import QtQuick.Controls.Material.impl 2.12
import QtQuick.Window 2.12
import Oru.Themes.Wyn 2.12
import Oru.Icons 1.0

T.ComboBox {
    id: control

    Wyn.background: Palette.uiBase
    Wyn.foreground: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 12
    spacing: 6
    leftPadding: padding + (!control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    rightPadding: padding + (control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    font.pixelSize: Typography.medium
    font.bold: true

    delegate: MenuItem {
        width: ListView.view.width
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                               : modelData
        Wyn.foreground: control.currentIndex === index ? Palette.lightBlue400 : Palette.uiContrast
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: Text {
        x: control.mirrored ? control.padding : control.width - width - control.padding
        y: control.topPadding + (control.availableHeight - height) / 2
        font.family: Icons.fontFamily
        font.pixelSize: 12
        text: String.fromCharCode(Icons.Sort_dsc)
        color: control.Wyn.foreground
        opacity: control.enabled ? 0.88 : 0.35
    }

    contentItem: T.TextField {
        leftPadding: 0
        rightPadding: 0
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        font: control.font
        color: control.visualFocus ? control.Wyn.accent : control.Wyn.foreground
        opacity: control.enabled ? 0.88 : 0.35
        selectionColor: control.Wyn.accent
        selectedTextColor: Palette.white
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 40
        radius: 2
        color: control.Wyn.background
        opacity: {
            if (!control.enabled)
                return control.flat ? 0 : 0.16
            if (control.pressed)
                return 0.72
            if (control.hovered || control.popup.visible)
                return 0.56
            return control.flat ? 0 : 0.4
        }
    }

    popup: T.Popup {
        id: popup

        Wyn.background: Palette.gray

        y: control.height
        width: control.width
        height: Math.min(contentItem.implicitHeight, control.Window.height - topMargin - bottomMargin)
        transformOrigin: Item.Top
        topMargin: 12
        bottomMargin: 12

        enter: Transition {
            NumberAnimation { property: "scale"; from: 0.9; to: 1.0; easing.type: Easing.OutQuint; duration: 220 }
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutCubic; duration: 150 }
        }

        exit: Transition {
            NumberAnimation { property: "scale"; from: 1.0; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
        }

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0

            T.ScrollIndicator.vertical: ScrollIndicator { }
        }

        background: Rectangle {
            radius: 2
            color: popup.Wyn.background

            // The shadow comes from a copy beneath the surface: where the elevation effect
            // cannot draw (the software renderer), only the shadow is missing.
            Rectangle {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                color: parent.color
                visible: control.enabled

                layer.enabled: control.enabled
                layer.effect: ElevationEffect {
                    elevation: 8
                }
            }
        }
    }
}
