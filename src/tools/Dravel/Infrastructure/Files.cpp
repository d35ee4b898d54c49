// The viewer's file list: what a file name, a wildcard, a folder or a list file on the command line shows.
#include "Dravel/Infrastructure/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>

namespace Oru::Viewer::Infrastructure {

namespace {

// The sub-folders that an empty name (or a wildcard) tries in turn.
const char* const Folders[] = {"images", "tft", "settings", "clips", "playlists", "assets", "."};
constexpr int LastFolder = 6;

const QString FileScheme = QStringLiteral("file://");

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
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QByteArray bytes = file.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QDir folder = QFileInfo(listFile).absoluteDir();
    const QStringList lines = QString::fromLatin1(bytes).split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        QString path = folder.absoluteFilePath(line);
        if (QFileInfo(path).suffix().isEmpty())
            path += defaultSuffix;
        if (QFileInfo::exists(path))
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
        if (current.exists())
            _sourceFile = current.absoluteFilePath();
    }
}

} // namespace Oru::Viewer::Infrastructure
