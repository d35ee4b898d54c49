// The interface of a way to fetch one package-tool file from its sources.
#pragma once

#include <QObject>
#include <QString>

namespace Oru::Brelo {

class IDownloadMethod : public QObject
{
    Q_OBJECT

public:
    enum class Protocols
    {
        SFTP,
        HTTPS,
        FILE
    };
    Q_ENUM(Protocols)

    using QObject::QObject;

    // Fetches `fileName` into the download directory; true when a source delivered it.
    // Every failing source logs its own failure.
    virtual bool Download(const QString& fileName) = 0;
};

} // namespace Oru::Brelo
