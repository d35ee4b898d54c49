// The viewer's file list: what a file name, a wildcard, a folder or a list file on the command line shows.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace Oru::Viewer::Infrastructure {

// True for "html" and "htm", in any case.
bool IsHtmlSuffix(const QString& suffix);
// IsHtmlSuffix of the part after the last dot of the file name.
bool IsHtml(const QString& path);
// "PNG", "JPG" or "BMP" for the image suffixes (any case); null for any other.
const char* GetImageFormat(const QString& suffix);

class Files
{
public:
    // The most of a list file that is read: its first lines, up to either limit.
    static constexpr int MaxListLines = 10000;
    static constexpr qint64 MaxListBytes = 1024 * 1024;

    // Adds the existing files that a list file names, one a line, relative to
    // its folder; a name without suffix gets `defaultSuffix`. A missing or
    // unreadable list file adds nothing; one that is no regular file adds nothing
    // and one beyond the limits adds its first lines, each with a problem line, as
    // does each line that names a special file (FIFO, device, socket).
    void Fill(const QString& listFile, const QString& defaultSuffix);
    // Searches `dir` for what `name` designates: a file, a folder, a wildcard,
    // or (empty) the first existing sub-folder of the fixed table. A special file
    // (FIFO, device, socket) is never taken, with a problem line.
    void Fill(const QDir& dir, const QString& name, bool singleFile);

    const QString& SourceFile() const { return _sourceFile; }
    const QStringList& Images() const { return _images; }
    const QStringList& Thumbnails() const { return _thumbnails; }
    // The thumbnails become the images.
    void UseThumbnailsAsImages() { _images = _thumbnails; }
    // What the fills could not read whole, one line each naming the file and the cause.
    const QStringList& Problems() const { return _problems; }

private:
    QString _sourceFile;
    QStringList _images;
    QStringList _thumbnails;
    QStringList _problems;
};

} // namespace Oru::Viewer::Infrastructure
