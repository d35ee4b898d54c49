// The interface of a watcher that tells when one file changes on disk.
#pragma once

#include <QObject>

#include <string>

namespace Oru::Wy::Qt::Core {

class IFileWatcher : public QObject
{
    Q_OBJECT

public:
    // The path exactly as given.
    virtual const std::string& GetFilePath() const = 0;

signals:
    // The file's content or attributes changed, or it was removed or renamed.
    void FileChanged();
};

} // namespace Oru::Wy::Qt::Core
