// What the package tool accepts as a package name and as a package file name.
#include "Oru/Brelo/Infra/Packages/PackageNames.h"

#include <QRegularExpression>

namespace Oru::Brelo {

bool IsValidPackageName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]*$"));
    return pattern.match(name).hasMatch();
}

bool IsPlainFileName(const QString& fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
           !fileName.contains(QLatin1Char('/')) && !fileName.contains(QChar(0));
}

} // namespace Oru::Brelo
