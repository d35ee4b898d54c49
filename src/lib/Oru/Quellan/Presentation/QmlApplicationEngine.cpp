// The launcher's QML engine: an own QQmlApplicationEngine, or a wrapped one.
#include "Oru/Quellan/Presentation/QmlApplicationEngine.h"

#include <QQmlContext>

namespace Oru::Quellan::Presentation {

// The QObject base is built before the members, so `this` can already serve as the parent.
QmlApplicationEngine::QmlApplicationEngine() : _engine(new QQmlApplicationEngine(this)) {}

// Sets no parent, so destroying the wrapper leaves the engine alone.
QmlApplicationEngine::QmlApplicationEngine(QQmlApplicationEngine& engine) : _engine(&engine) {}

void QmlApplicationEngine::setContextProperty(const QString& name, QObject* object)
{
    // The context does not take ownership of `object`; it must stay alive while QML uses it.
    _engine->rootContext()->setContextProperty(name, object);
}

void QmlApplicationEngine::setContextProperty(const QString& name, QVariant value)
{
    // QML sees this value until the property is set again under the same name.
    _engine->rootContext()->setContextProperty(name, value);
}

void QmlApplicationEngine::load(const QUrl& url)
{
    _engine->load(url);
}

void QmlApplicationEngine::setObjectOwnership(QObject* object, QQmlEngine::ObjectOwnership ownership)
{
    // A static function of QQmlEngine: the mark belongs to the object, not to `_engine`.
    QQmlEngine::setObjectOwnership(object, ownership);
}

void QmlApplicationEngine::addImportPath(const QString& path)
{
    _engine->addImportPath(path);
}

} // namespace Oru::Quellan::Presentation
