import QtQuick 2.12
import QtQuick.Controls 2.12
import Oru.Themes.Wyn 2.12

// One number of an address: digits only, at most three, written into its row as typed;
// a dot or a third digit moves on to the next field.
TextField {
    id: field

    // The row of the address model: its "display", "edit" and "error" roles.
    property var row
    // Set once the row's number is shown: that first text moves nothing on.
    property bool ready: false

    maximumLength: 3
    horizontalAlignment: TextInput.AlignHCenter
    padding: 0
    background: Item {
    }
    validator: RegExpValidator {
        regExp: /[0-9.]+/
    }
    color: field.row && field.row.error ? Palette.danger : field.Wyn.foreground

    Component.onCompleted: {
        text = field.row ? String(field.row.display) : ""
        ready = true
    }

    onActiveFocusChanged: {
        if (activeFocus)
            selectAll()
        else
            deselect()
    }

    onReleased: {
        forceActiveFocus()
        selectAll()
    }

    onTextChanged: {
        if (!field.ready || !field.row)
            return
        var dotTyped = text.indexOf(".") >= 0
        if (dotTyped)
            text = String(field.row.edit)
        else
            field.row.edit = text
        if (!dotTyped && text.length < 3)
            return
        if (/^0+$/.test(text))
            text = "0"
        else
            text = text.replace(/^0{1,2}/, "")
        var next = field.nextItemInFocusChain(true)
        if (next)
            next.forceActiveFocus()
    }
}
