// A small QML window for the QML probe's own tests: a button that counts its clicks and a text field.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
ApplicationWindow {
    objectName: "window"
    visible: true
    width: 320
    height: 240
    property int clicks: 0
    ColumnLayout {
        Button {
            objectName: "counter"
            text: "Clicked " + clicks
            onClicked: clicks = clicks + 1
        }
        TextField {
            objectName: "field"
        }
        Label {
            objectName: "lines"
            text: "one\ntwo\\three"
        }
    }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : application.exec();
}
