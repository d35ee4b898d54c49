// The library's two fonts, DINOT and DINOT-Black, in the application font database.
#include "Oru/Wy/Qml/Core/Fonts.h"

#include <QFontDatabase>
#include <QString>

namespace Oru::Wy::Qml::Core {

void Fonts::Register()
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DINOT.otf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/DINOT-Black.otf"));
}

} // namespace Oru::Wy::Qml::Core
