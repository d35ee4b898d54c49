// The viewer's diagnostic network hooks of the QML engine: its network managers, their tracing cache, and a URL interceptor.
#include "Dravel/Network.h"

#include "Dravel/Console.h"

#include <QFileInfo>
#include <QIODevice>
#include <QNetworkCacheMetaData>
#include <QNetworkConfiguration>
#include <QNetworkProxy>
#include <QStringList>

#include <sstream>

namespace Oru::Viewer {

std::ostream& Dump(std::ostream& stream, const QIODevice* device)
{
    // A cache may answer prepare with a null device, and its trace line then simply ends without
    // device details.
    if (device == nullptr)
        return stream;
    const QString error = device->errorString();
    if (!error.isEmpty())
        stream << error << " ";
    return stream << " pos: " << device->pos() << " size: " << device->size() << " available: "
                  << device->bytesAvailable() << " to write: " << device->bytesToWrite();
}

std::ostream& Dump(std::ostream& stream, const QNetworkDiskCache& cache)
{
    return stream << "size:" << cache.cacheSize() << " max:" << cache.maximumCacheSize()
                  << " dir: " << cache.cacheDirectory();
}

std::ostream& Dump(std::ostream& stream, const QAbstractNetworkCache& cache)
{
    // Size and folder are known only for a disk cache. Any other kind of cache adds nothing to the
    // text.
    if (const auto* disk = qobject_cast<const QNetworkDiskCache*>(&cache))
        Dump(stream, *disk);
    return stream;
}

std::ostream& Dump(std::ostream& stream, const QNetworkAccessManager* manager)
{
    if (manager == nullptr)
        return stream << "no QNetworkAccessManager\n";
    stream << "schemes: " << manager->supportedSchemes().join(' ') << std::endl;
    if (const QAbstractNetworkCache* cache = manager->cache())
        Dump(stream, *cache);
    return stream;
}

QString GetFilePath(const QUrl& url)
{
    if (url.scheme() == QLatin1String("doc"))
        return url.toString().mid(6);
    // Only the last part of a relative URL is kept: "qml/web.qml" gives "web.qml".
    if (url.isRelative())
        return url.fileName();
    if (url.scheme() == QLatin1String("qrc"))
        return ":" + url.path();
    return url.toLocalFile();
}

QString GetFileName(const QUrl& url)
{
    return QFileInfo(GetFilePath(url)).fileName();
}

bool IsQrc(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString local = url.toLocalFile();
    return local.startsWith(QLatin1String("qrc:/")) || local.startsWith(QLatin1String(":/"));
}

NetworkCache::NetworkCache(QNetworkDiskCache* inner) : _inner(inner)
{
}

QIODevice* NetworkCache::prepare(const QNetworkCacheMetaData& metaData)
{
    // The line is gathered here first and written in one call, because WriteOutput keeps just a
    // single text whole when several threads write.
    std::ostringstream text;
    text << "prepare:" << metaData.url().toDisplayString();
    if (metaData.isValid())
        text << " valid";
    if (metaData.saveToDisk())
        text << " saveToDisk";
    // The inner cache makes the device and must get the same one back in insert, so it is returned
    // unwrapped.
    QIODevice* device = _inner->prepare(metaData);
    Dump(text, device) << std::endl;
    WriteOutput(text.str());
    return device;
}

void NetworkCache::insert(QIODevice* device)
{
    std::ostringstream text;
    // The dump comes before the hand-over, as the inner cache may have disposed of the device once
    // its insert returns.
    Dump(text, device) << std::endl;
    WriteOutput(text.str());
    _inner->insert(device);
}

NetworkAccessManager::NetworkAccessManager(QNetworkAccessManager* model, QObject* parent)
    : QNetworkAccessManager(parent)
{
    std::ostringstream text;
    Dump(text, model);
    // Without a model there is nothing to copy: the manager keeps Qt's own defaults, and the dump
    // has already put "no QNetworkAccessManager" into the text.
    if (model == nullptr) {
        WriteOutput(text.str());
        return;
    }
    QAbstractNetworkCache* cache = model->cache();
    if (cache == nullptr) {
        text << "adding cache\n";
        // The inner cache becomes a child of `parent`, since the tracing cache does not own it.
        // The tracing cache itself passes to this manager through setCache.
        auto* inner = new QNetworkDiskCache(parent);
        cache = new NetworkCache(inner);
    }
    WriteOutput(text.str());
    setCache(cache);
    setCookieJar(model->cookieJar());
    setProxy(model->proxy());
    setProxyFactory(model->proxyFactory());
    // Later Qt 5 releases mark these network configuration calls as deprecated. The warning is
    // switched off for them alone and restored right after.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    setConfiguration(model->configuration());
    setNetworkAccessible(model->networkAccessible());
    QT_WARNING_POP
}

QNetworkAccessManager* NetworkAccessManagerFactory::create(QObject* parent)
{
    // The model is read anew for each manager, so it has to live as long as the engine may call
    // this.
    return new NetworkAccessManager(_model, parent);
}

QUrl UrlInterceptor::intercept(const QUrl& url, DataType)
{
    // The line end is part of the text, so that lines from the main and the loader thread do not
    // mix.
    WriteOutput("url:" + url.toDisplayString().toStdString() + "\n");
    return url;
}

} // namespace Oru::Viewer
