// The QML types, fonts, icon fonts and theme that the launcher's views import.
#pragma once

namespace Oru::Quellan::Presentation {

// Main thread only, after the application object exists.
class QmlTypes
{
public:
    QmlTypes() = delete;

    // The icon singletons "FontAwesome" and "Icons" ("Oru.Icons" 1.0), the theme
    // ("Oru.Themes.Wyn" 2.12 and the Controls 2 style), the two "DINOT" fonts, and the meta
    // types "std::function<void()>" and "std::string". Later calls do nothing.
    static void Register();
};

// The creatable QML type "IpAddressViewModel" of "Oru.Quellan" 1.0. The library hands it
// to qAddPreRoutine when it is loaded, so it runs when the application object is made.
void registerTypes();

} // namespace Oru::Quellan::Presentation
