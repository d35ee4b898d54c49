// quorvel: eleven full-screen test images, swiped through one at a time, to check a display.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include <iostream>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:///quorvel/main.qml")));
    const int status = application.exec();
    // Clears the terminal and puts the cursor in its top left corner.
    std::cout << "\x1b[2J\x1b[1;1H" << std::flush;
    return status;
}
