// A file name with the bytes of that file.
#pragma once

#include <QByteArray>

#include <string>

namespace Oru::Quellan::Infrastructure {

class FileContent
{
public:
    FileContent() = default;
    FileContent(const std::string& filename, const QByteArray& content);

    std::string Filename() const { return _filename; }
    QByteArray Content() const { return _content; }

    // Equal names and byte-for-byte equal contents.
    bool operator==(const FileContent& other) const;
    bool operator!=(const FileContent& other) const;

private:
    std::string _filename;
    QByteArray _content;
};

} // namespace Oru::Quellan::Infrastructure
