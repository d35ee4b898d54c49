// The once-only registration of the library's compiled-in fonts and QML component module.
#pragma once

namespace Oru::Wy::Qml::Core {

// Main thread only.
class StaticLibInitializer
{
public:
    StaticLibInitializer() = delete;

    // Registers the resources on the first call; later calls do nothing.
    static void Initialize();

private:
    static bool _initialized;
};

} // namespace Oru::Wy::Qml::Core

// Registers the fonts collection, then the QML module's collection; returns the second's result.
int InitializeWyCoreQtResources();
