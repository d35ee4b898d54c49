// The QML engine as the launcher program uses it.
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Oru::Quellan::Presentation {

class IQmlApplicationEngine
{
public:
    virtual ~IQmlApplicationEngine() = default;

    // On the engine's root context.
    virtual void setContextProperty(const QString& name, QObject* object) = 0;
    virtual void setContextProperty(const QString& name, QVariant value) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void setObjectOwnership(QObject* object, QQmlEngine::ObjectOwnership ownership) = 0;
    virtual void addImportPath(const QString& path) = 0;
};

} // namespace Oru::Quellan::Presentation
