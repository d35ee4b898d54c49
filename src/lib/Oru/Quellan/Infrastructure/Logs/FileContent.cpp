// A file name with the bytes of that file.
#include "Oru/Quellan/Infrastructure/Logs/FileContent.h"

namespace Oru::Quellan::Infrastructure {

FileContent::FileContent(const std::string& filename, const QByteArray& content)
    : _filename(filename), _content(content)
{
}

bool FileContent::operator==(const FileContent& other) const
{
    return _filename == other._filename && _content == other._content;
}

bool FileContent::operator!=(const FileContent& other) const
{
    return !(*this == other);
}

} // namespace Oru::Quellan::Infrastructure
