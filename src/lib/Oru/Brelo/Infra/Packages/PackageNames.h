// What the package tool accepts as a package name and as a package file name.
#pragma once

#include <QString>

namespace Oru::Brelo {

// A letter or digit, then letters, digits, ".", "_", "+" or "-".
bool IsValidPackageName(const QString& name);
// Not empty, not "." or "..", without "/" or NUL: a name inside one directory.
bool IsPlainFileName(const QString& fileName);

} // namespace Oru::Brelo
