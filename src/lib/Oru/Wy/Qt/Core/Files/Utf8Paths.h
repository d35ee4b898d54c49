// Conversions between the UTF-8 std::string paths and names of the file interfaces and QString.
#pragma once

#include <QString>

#include <string>

namespace Oru::Wy::Qt::Core {

// Embedded zero bytes are kept.
inline QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

inline std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace Oru::Wy::Qt::Core
