// The viewer's diagnostic network hooks of the QML engine: its network managers, their tracing cache, and a URL interceptor.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

#include <ostream>

class QAbstractNetworkCache;
class QIODevice;

namespace Oru::Viewer {

std::ostream& Dump(std::ostream& stream, const QIODevice* device);
std::ostream& Dump(std::ostream& stream, const QNetworkDiskCache& cache);
std::ostream& Dump(std::ostream& stream, const QAbstractNetworkCache& cache);
std::ostream& Dump(std::ostream& stream, const QNetworkAccessManager* manager);

// For the scheme "doc" the URL without its first six characters; otherwise the
// file name of a relative URL, or the local file or resource path of an absolute one.
QString GetFilePath(const QUrl& url);
QString GetFileName(const QUrl& url);
// A valid URL whose local file starts with "qrc:/" or ":/".
bool IsQrc(const QUrl& url);

// A disk cache without directory that traces what is prepared and inserted,
// forwarding both to an inner cache that it does not own.
class NetworkCache : public QNetworkDiskCache
{
public:
    explicit NetworkCache(QNetworkDiskCache* inner);

    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    void insert(QIODevice* device) override;

private:
    QNetworkDiskCache* _inner;
};

// A network manager built from a model manager: it writes the model's dump
// and shares its cache (a tracing one when the model has none), cookie jar,
// proxy and network configuration.
class NetworkAccessManager : public QNetworkAccessManager
{
public:
    NetworkAccessManager(QNetworkAccessManager* model, QObject* parent);
};

// Called by the QML engine under its own lock, on the thread that needs a manager.
class NetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit NetworkAccessManagerFactory(QNetworkAccessManager* model) : _model(model) {}

    QNetworkAccessManager* create(QObject* parent) override;

private:
    QNetworkAccessManager* _model;
};

// Writes each URL that the engine resolves; changes none. Called from the
// main thread and the engine's loader thread.
class UrlInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl& url, DataType type) override;
};

} // namespace Oru::Viewer
