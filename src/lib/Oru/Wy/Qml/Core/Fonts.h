// The library's two fonts, DINOT and DINOT-Black, in the application font database.
#pragma once

namespace Oru::Wy::Qml::Core {

class Fonts
{
public:
    Fonts() = delete;

    // Adds ":/fonts/DINOT.otf" and ":/fonts/DINOT-Black.otf"; a failure is not reported.
    // The resources must have been registered before (QmlContext::Set or
    // StaticLibInitializer::Initialize). Main thread only.
    static void Register();
};

} // namespace Oru::Wy::Qml::Core
