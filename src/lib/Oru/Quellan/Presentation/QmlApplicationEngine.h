// The launcher's QML engine: an own QQmlApplicationEngine, or a wrapped one.
#pragma once

#include "Oru/Quellan/Presentation/IQmlApplicationEngine.h"

#include <QObject>
#include <QQmlApplicationEngine>

namespace Oru::Quellan::Presentation {

// Main thread only.
class QmlApplicationEngine : public QObject, public IQmlApplicationEngine
{
    Q_OBJECT

public:
    // Makes its own engine, a child destroyed with the wrapper.
    QmlApplicationEngine();
    // Wraps `engine`, which it does not own; the engine must outlive the wrapper.
    explicit QmlApplicationEngine(QQmlApplicationEngine& engine);

    void setContextProperty(const QString& name, QObject* object) override;
    void setContextProperty(const QString& name, QVariant value) override;
    void load(const QUrl& url) override;
    void setObjectOwnership(QObject* object, QQmlEngine::ObjectOwnership ownership) override;
    void addImportPath(const QString& path) override;

private:
    QQmlApplicationEngine* _engine;
};

} // namespace Oru::Quellan::Presentation
