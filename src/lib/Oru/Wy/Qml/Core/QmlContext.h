// The process-wide root QML context on which view models publish themselves.
#pragma once

#include <QPointer>
#include <QQmlContext>

namespace Oru::Wy::Qml::Core {

// Main thread only. The context is not owned: it is held as a guarded pointer, so Get()
// returns null once the engine has destroyed it.
class QmlContext
{
public:
    QmlContext() = delete;

    // The first non-null context also registers the library's resources (once per process).
    // A null context clears the stored one.
    static void Set(QQmlContext* context);
    // Null before the first Set, after Set(nullptr) or once the context is destroyed.
    static QQmlContext* Get();

private:
    static QPointer<QQmlContext> _qmlContext;
};

} // namespace Oru::Wy::Qml::Core
