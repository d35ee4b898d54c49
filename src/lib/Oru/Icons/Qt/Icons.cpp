// The system's icon font as the QML singleton "Icons" of the module "Oru.Icons" 1.0.
#include "Oru/Icons/Qt/Icons.h"

#include "Oru/Icons/Qt/IconFontResources.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QQmlEngine>

namespace Oru::Icons::Qt {

namespace {

const QString FontFamily = QStringLiteral("oru-icons");
const QString FontFile = QStringLiteral(":/oru/icons/fonts/oru-icons.ttf");

} // namespace

Icons::Icons() = default;

void Icons::Register()
{
    qmlRegisterSingletonType<Icons>("Oru.Icons", 1, 0, "Icons", &Icons::GetInstance);
    EnsureIconFontResources();
    QFontDatabase::addApplicationFont(FontFile);
}

Icons* Icons::GetInstance(QQmlEngine*, QJSEngine*)
{
    // One object for the whole process: owned by the application, not by the engine
    // that asked first, so that a later engine still gets a living object.
    static QPointer<Icons> instance;
    if (!instance) {
        instance = new Icons;
        instance->setParent(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    }
    return instance;
}

QString Icons::GetFontFamily() const
{
    return FontFamily;
}

QString Icons::toString(Type type) const
{
    return QString(QChar(static_cast<char16_t>(type)));
}

} // namespace Oru::Icons::Qt
