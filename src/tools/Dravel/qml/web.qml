import QtQuick 2.12
import QtWebView 1.0

WebView {
    objectName: "web"
    anchors.fill: parent
    url: _source
}
