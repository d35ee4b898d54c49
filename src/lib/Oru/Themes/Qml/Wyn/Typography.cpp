// The theme's typography: the Roboto families and five pixel sizes.
#include "Oru/Themes/Qml/Wyn/Typography.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace Oru::Themes::Qml::Wyn {

Typography::Typography() = default;

Typography* Typography::instance(QQmlEngine*, QJSEngine*)
{
    // One object for the whole process: owned by the application, not by the engine
    // that asked first, so that a later engine still gets a living object.
    static QPointer<Typography> typography;
    if (!typography) {
        typography = new Typography;
        typography->setParent(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(typography, QQmlEngine::CppOwnership);
    }
    return typography;
}

QString Typography::family() const { return QStringLiteral("Roboto"); }
QString Typography::monospaceFamily() const { return QStringLiteral("RobotoMono"); }
int Typography::tiny() const { return 10; }
int Typography::small() const { return 12; }
int Typography::medium() const { return 14; }
int Typography::large() const { return 16; }
int Typography::larger() const { return 18; }

} // namespace Oru::Themes::Qml::Wyn
