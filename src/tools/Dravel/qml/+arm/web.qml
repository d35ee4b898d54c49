import QtQuick 2.12
import QtWebKit 3.0

WebView {
    objectName: "web"
    anchors.fill: parent
    url: _source
}
