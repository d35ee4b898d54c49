import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.Button {
    id: control

    // A flat button that still shows its background.
    property bool flat2: false
    property int radius: 3
    property int borderSize: 1

    // The button's kind, from its background colour, tested in this order.
    readonly property bool _secondary: Qt.colorEqual(control.Wyn.background, Palette.uiContrast)
    readonly property bool _translucent: !_secondary && !control.flat
                                        && Qt.colorEqual(control.Wyn.background, Palette.grayDarker)
    readonly property bool _flat: !_secondary && !_translucent && control.flat
    readonly property bool _primary: !_secondary && !_translucent && !_flat
    readonly property bool _emphasized: control.hovered || control.visualFocus

    Wyn.background: control.highlighted && !control.flat ? control.Wyn.accent
                    : control.flat ? Palette.grayDarker : Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    font.pixelSize: Typography.medium
    font.bold: true
    font.capitalization: Font.MixedCase

    contentItem: Text {
        text: control.text
        font: control.font
        color: (control.checked && control._flat)
               || ((control.checked || control.pressed) && control.checkable && control._translucent)
               ? control.Wyn.accent
               : control._primary ? Palette.white : Palette.uiContrast
        opacity: {
            if (!control.enabled)
                return 0.32
            if (control._translucent && !control.pressed && !control.checked)
                return 0.48
            if (control._secondary)
                return control.pressed || control._emphasized ? 1 : 0.88
            if (control._flat && control.checkable && !control.flat2)
                return control.pressed || control._emphasized || control.checked ? 1 : 0.48
            return 1
        }
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 28
        radius: control.radius
        visible: !control.flat || control.flat2
        color: {
            var opacity = 0
            if (control._secondary)
                opacity = control.checked && !control.flat ? 0.32 : control.pressed ? 0.16 : control._emphasized ? 0.08 : 0
            else if (control._translucent)
                opacity = control.pressed || control.checked ? 0.72 : control._emphasized ? 0.56 : 0.4
            else if (control._flat)
                opacity = control.pressed ? 0.4 : control._emphasized ? 0.24 : control.checked && !control.flat2 ? 0.88 : 0
            else
                opacity = !control.enabled ? 0.16 : control.checked ? 1 : control.pressed ? 0.88 : control._emphasized ? 0.72 : 0.48
            return Palette.rgba(control.Wyn.background, opacity)
        }
        border.width: control.flat ? 0 : control.borderSize
        border.color: {
            var opacity = 0
            if (control._secondary)
                opacity = control.pressed ? 0.32 : control._emphasized ? 0.24 : control.enabled ? 0.16 : 0.08
            else if (control._primary)
                opacity = control.enabled ? 1 : 0.08
            return Palette.rgba(control.Wyn.background, opacity)
        }
    }
}
