import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import Oru.Themes.Wyn 2.12

T.ItemDelegate {
    id: control

    property bool alternateRowColor: true
    property bool separator: true
    // The row of a list view's delegate, from its position in the view (the style cannot
    // see the delegate's index); -1 outside a list view.
    readonly property int _row: {
        var view = control.ListView.view
        if (!view)
            return -1
        var vertical = view.orientation === ListView.Vertical
        var extent = (vertical ? control.height : control.width) + view.spacing
        return extent > 0 ? Math.round((vertical ? control.y : control.x) / extent) : -1
    }

    Wyn.background: Palette.gray
    Wyn.foreground: Palette.uiContrast

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    hoverEnabled: true
    font.pixelSize: Typography.medium
    font.bold: control.highlighted

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.highlighted ? Palette.white : control.Wyn.foreground
        opacity: !control.enabled ? 0.32 : control.hovered || control.highlighted ? 1 : 0.88
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: 34
        color: {
            if (control.highlighted)
                return control.Wyn.accent
            if (!control.alternateRowColor || control._row < 0)
                return control.Wyn.background
            return control._row % 2 === 0 ? Qt.lighter(control.Wyn.background, 1.1)
                                          : Qt.darker(control.Wyn.background, 1.1)
        }

        Rectangle {
            anchors.fill: parent
            color: Palette.rgba(Palette.uiContrast, 0.06)
            visible: control.hovered
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Palette.grayDark
            visible: control.separator
        }
    }
}
