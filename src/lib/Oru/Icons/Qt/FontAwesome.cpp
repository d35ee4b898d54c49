// Font Awesome 4.7 as the QML singleton "FontAwesome" of the module "Oru.Icons" 1.0.
#include "Oru/Icons/Qt/FontAwesome.h"

#include "Oru/Icons/Qt/IconFontResources.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QQmlEngine>

namespace Oru::Icons::Qt {

namespace {

const QString FontFamily = QStringLiteral("fontawesome-webfont");
const QString FontFile = QStringLiteral(":/oru/icons/fonts/fontawesome-webfont.ttf");

} // namespace

FontAwesome::FontAwesome() = default;

void FontAwesome::Register()
{
    qmlRegisterSingletonType<FontAwesome>("Oru.Icons", 1, 0, "FontAwesome", &FontAwesome::GetInstance);
    EnsureIconFontResources();
    const int id = QFontDatabase::addApplicationFont(FontFile);
    // The file's own family is "FontAwesome": without the substitution text set in
    // the published family matches no font and draws no glyph.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty() && families.first() != FontFamily) {
        QFont::insertSubstitution(FontFamily, families.first());
    }
}

FontAwesome* FontAwesome::GetInstance(QQmlEngine*, QJSEngine*)
{
    // One object for the whole process: owned by the application, not by the engine
    // that asked first, so that a later engine still gets a living object.
    static QPointer<FontAwesome> instance;
    if (!instance) {
        instance = new FontAwesome;
        instance->setParent(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    }
    return instance;
}

QString FontAwesome::GetFontFamily() const
{
    return FontFamily;
}

} // namespace Oru::Icons::Qt
