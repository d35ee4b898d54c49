// One tile bound to a row of a page: its icon, name and status; a click runs the tool.
import QtQuick 2.12

IconLabelStatusHorizontalButton {
    objectName: "toolTile"
    toolTip: model.toolTip
    iconCode: model.icon
    text: model.display
    status: model.status
    enabled: model.enabled
    onClicked: model.viewModel.execute()
}
