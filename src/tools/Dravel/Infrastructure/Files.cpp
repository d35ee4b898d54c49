// The viewer's file list: what a file name, a wildcard, a folder or a list file on the command line shows.
#include "Dravel/Infrastructure/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace Oru::Viewer::Infrastructure {

namespace {

// The sub-folders that an empty name (or a wildcard) tries in turn.
const char* const Folders[] = {"images", "tft", "settings", "clips", "playlists", "assets", "."};
constexpr int LastFolder = 6;

const QString FileScheme = QStringLiteral("file://");

// The text of a list file as the viewer takes it: the bytes up to the first zero byte,
// without carriage returns, and at most Files::MaxListBytes of them, ending with the last
// whole line within that limit. None when the file cannot be opened or is no regular file
// (`regular` false: a FIFO or a device would block the read or never end);
// `beyondLimit` when there was more.
std::optional<QByteArray> ReadListFile(const QString& path, bool& regular, bool& beyondLimit)
{
    // O_NONBLOCK: a FIFO in the file's place must not block the open.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        regular = false;
        return std::nullopt;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    QByteArray bytes;
    const qint64 wanted = Files::MaxListBytes + 1;
    bytes.resize(static_cast<int>(wanted));
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t count = ::read(fd, bytes.data() + got, static_cast<std::size_t>(wanted - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += count;
    }
    close(fd);
    bytes.truncate(static_cast<int>(got));

    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.size() > Files::MaxListBytes) {
        beyondLimit = true;
        bytes.truncate(static_cast<int>(Files::MaxListBytes));
        // A line cut by the limit could name another file.
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    // As a file opened as text reads.
    bytes.replace('\r', QByteArray());
    return bytes;
}

// A FIFO, a device or a socket (also behind a link): opening it to show it would block
// the viewer or never end.
bool IsSpecialFile(const QFileInfo& info)
{
    return info.exists() && !info.isFile() && !info.isDir();
}

QString NotRegular(const QFileInfo& info)
{
    return "File " + info.absoluteFilePath() + " : not a regular file";
}

} // namespace

bool IsHtmlSuffix(const QString& suffix)
{
    return suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
}

bool IsHtml(const QString& path)
{
    return IsHtmlSuffix(QFileInfo(path).suffix());
}

const char* GetImageFormat(const QString& suffix)
{
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return "PNG";
    if (suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return "JPG";
    if (suffix.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return "BMP";
    return nullptr;
}

void Files::Fill(const QString& listFile, const QString& defaultSuffix)
{
    bool regular = true;
    bool beyondLimit = false;
    const std::optional<QByteArray> text = ReadListFile(listFile, regular, beyondLimit);
    if (!regular)
        _problems << "List file " + listFile + " : not a regular file";
    if (!text)
        return;
    const QDir folder = QFileInfo(listFile).absoluteDir();
    QStringList lines = QString::fromLatin1(*text).split('\n', Qt::SkipEmptyParts);
    if (lines.size() > MaxListLines) {
        lines.erase(lines.begin() + MaxListLines, lines.end());
        beyondLimit = true;
    }
    if (beyondLimit)
        _problems << QStringLiteral("List file %1 : longer than the limit of %2 lines or %3 bytes, the rest is not read")
                         .arg(listFile)
                         .arg(MaxListLines)
                         .arg(MaxListBytes);
    for (const QString& line : lines) {
        QString path = folder.absoluteFilePath(line);
        if (QFileInfo(path).suffix().isEmpty())
            path += defaultSuffix;
        const QFileInfo entry(path);
        if (IsSpecialFile(entry))
            _problems << NotRegular(entry);
        else if (entry.exists())
            _images << FileScheme + path;
    }
}

void Files::Fill(const QDir& dir, const QString& name, bool singleFile)
{
    const bool wildcard = name.contains('*');
    QFileInfo current(dir, name);
    QStringList filter;
    if (wildcard)
        filter << current.fileName();

    bool found = false;
    int index = 0;
    for (;;) {
        if (!wildcard && !current.isDir())
            break;
        if (index > LastFolder || found)
            break;
        if (index != 0 || name.isEmpty()) {
            int i = index;
            for (; i <= LastFolder; ++i) {
                current = QFileInfo(dir, QString::fromLatin1(Folders[i]));
                if (current.exists())
                    break;
            }
            index = i;
        }
        const QString folder = wildcard ? current.absolutePath() : current.absoluteFilePath();

        found = false;
        const QFileInfoList entries = QDir(folder).entryInfoList(
            filter, QDir::AllEntries | QDir::Readable | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            current = entry;
            if (entry.isDir())
                continue;
            if (entry.fileName().endsWith(QLatin1String("list.txt"), Qt::CaseInsensitive)) {
                _images.clear();
                Fill(entry.filePath(), QStringLiteral(".png"));
                break;
            }
            if (IsHtmlSuffix(entry.suffix())) {
                found = true;
                break;
            }
            if (GetImageFormat(entry.suffix()) != nullptr) {
                if (singleFile) {
                    found = true;
                    break;
                }
                const QString url = FileScheme + entry.filePath();
                if (entry.baseName().startsWith(QLatin1String("thumb_")))
                    _thumbnails << url;
                else
                    _images << url;
                found = true;
            }
        }
        ++index;
    }

    if (_images.isEmpty() && !name.isEmpty()) {
        if (!found)
            current = QFileInfo(dir, name);
        if (current.suffix().isEmpty())
            current = QFileInfo(name + ".html");
        if (IsSpecialFile(current))
            _problems << NotRegular(current);
        else if (current.exists())
            _sourceFile = current.absoluteFilePath();
    }
}

} // namespace Oru::Viewer::Infrastructure
