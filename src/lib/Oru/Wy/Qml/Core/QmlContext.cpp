// The process-wide root QML context on which view models publish themselves.
#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "Oru/Wy/Qml/Core/StaticLibInitializer.h"

namespace Oru::Wy::Qml::Core {

QPointer<QQmlContext> QmlContext::_qmlContext;

void QmlContext::Set(QQmlContext* context)
{
    if (context != nullptr && _qmlContext.isNull())
        StaticLibInitializer::Initialize();
    _qmlContext = context;
}

QQmlContext* QmlContext::Get()
{
    return _qmlContext.data();
}

} // namespace Oru::Wy::Qml::Core
