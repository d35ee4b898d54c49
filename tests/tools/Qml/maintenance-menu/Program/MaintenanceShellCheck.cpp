// A small program whose main makes the menu's application object as the menu does, then
// reports the cursor rule, clicks a tile whose action throws and ends with 5 when the menu
// kept running. The word "unwritable" points the option files at a folder that does not exist.
#include "Sources/Application.h"
#include "Sources/ViewModels/InternalToolViewModel.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

#include <cstring>
#include <iostream>
#include <stdexcept>

namespace {

// Runs its tile on a mouse press, as a tile's button does.
class ClickTarget : public QObject
{
public:
    explicit ClickTarget(IToolViewModel& tile) : _tile(tile) {}

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            _tile.execute();
            return true;
        }
        return QObject::event(event);
    }

private:
    IToolViewModel& _tile;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    Oru::DevireController::Tool::PrepareEnvironment();
    Oru::DevireController::Tool::ApplicationSettings settings;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "unwritable") == 0)
            settings.optionFolder = "/tmp/missing/";
    }
    int code = 0;
    {
        Oru::DevireController::Tool::Application application(QStringLiteral("Maintenance"), argc, argv, settings);
        InternalToolViewModel tile(QStringLiteral("Broken"), QString(), 0,
                                   [] { throw std::runtime_error("the tool failed"); });
        ClickTarget target(tile);
        QTimer::singleShot(0, &application, [&target] {
            const QByteArray hide = qgetenv("QT_QPA_EGLFS_HIDECURSOR");
            const QCursor* cursor = QGuiApplication::overrideCursor();
            std::cout << "hidecursor:" << (qEnvironmentVariableIsSet("QT_QPA_EGLFS_HIDECURSOR") ? hide.data() : "unset")
                      << " blank:" << (cursor != nullptr && cursor->shape() == Qt::BlankCursor ? "yes" : "no")
                      << std::endl;
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &press);
            std::cout << "after the throwing tile" << std::endl;
            QCoreApplication::exit(5);
        });
        code = application.Run();
    }
    return code;
}
