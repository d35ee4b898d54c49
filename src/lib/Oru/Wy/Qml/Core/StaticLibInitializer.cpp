// The once-only registration of the library's compiled-in fonts and QML component module.
#include "Oru/Wy/Qml/Core/StaticLibInitializer.h"

#include <QtGlobal>

// The registration function that rcc generates for the QML collection; Q_INIT_RESOURCE
// calls it too, but drops its result.
int qInitResources_oru_wy_core_qml_imports();

// Q_INIT_RESOURCE declares and calls the generated functions at global scope.
int InitializeWyCoreQtResources()
{
    Q_INIT_RESOURCE(oru_wy_core_fonts);
    return qInitResources_oru_wy_core_qml_imports();
}

namespace Oru::Wy::Qml::Core {

bool StaticLibInitializer::_initialized = false;

void StaticLibInitializer::Initialize()
{
    if (_initialized)
        return;
    InitializeWyCoreQtResources();
    _initialized = true;
}

} // namespace Oru::Wy::Qml::Core
