// A text file over a whole binary file, without decoding.
#include "Oru/Wy/Qt/Core/Files/TextFile.h"

namespace Oru::Wy::Qt::Core {

TextFile::TextFile(const std::string& path) : _file(path, false) {}

std::string TextFile::Read()
{
    const QByteArray data = _file.Read();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void TextFile::Write(const std::string& text)
{
    _file.Write(QByteArray(text.data(), static_cast<int>(text.size())));
}

bool TextFile::Remove()
{
    return _file.Remove();
}

} // namespace Oru::Wy::Qt::Core
