import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.TextField {
    id: control

    property color cursorColor: control.Wyn.foreground

    Wyn.background: Palette.uiContrast
    Wyn.foreground: Palette.uiContrast

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 8
    font.pixelSize: Typography.medium
    verticalAlignment: TextInput.AlignVCenter

    color: Palette.rgba(control.Wyn.foreground, control.enabled ? 0.88 : 0.32)
    selectionColor: control.Wyn.accent
    selectedTextColor: Palette.white
    placeholderTextColor: Palette.rgba(control.Wyn.foreground, 0.48)

    cursorDelegate: Rectangle {
        id: cursor

        width: 1
        color: control.cursorColor
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd

        Timer {
            interval: Qt.styleHints.cursorFlashTime / 2
            running: cursor.visible && interval > 0
            repeat: true
            onRunningChanged: cursor.opacity = 1
            onTriggered: cursor.opacity = cursor.opacity > 0 ? 0 : 1
        }
    }

    Text {
        id: placeholder

        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        horizontalAlignment: control.horizontalAlignment
        elide: Text.ElideRight
        renderType: control.renderType
        visible: !control.length && !control.preeditText
                 && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
    }

    background: Rectangle {
        // A background of its own colour is framed in it; the default one only when focused or hovered.
        readonly property bool ownColor: !Qt.colorEqual(control.Wyn.background, Palette.uiContrast)

        implicitWidth: 180
        implicitHeight: 32
        color: Palette.rgba(control.Wyn.background, 0.16)
        border.width: ownColor || control.activeFocus || control.hovered ? 1 : 0
        border.color: ownColor ? control.Wyn.background
                               : control.activeFocus ? Palette.rgba(Palette.lightBlue400, 0.48)
                               : Palette.rgba(Palette.uiContrast, 0.08)
    }
}
