// Turns on the icon fonts and the theme once per test process, as the launcher does.
#pragma once

#include "Oru/Icons/Qt/FontAwesome.h"
#include "Oru/Icons/Qt/Icons.h"
#include "Oru/Themes/Qml/Wyn/Palette.h"
#include "Oru/Themes/Qml/Wyn/Style.h"

namespace Oru::Testing {

// The launcher's order: the icon singletons, then the theme. Later calls only put the
// theme back to its initial Dark, which tests may have changed.
inline void UseIconsAndTheme()
{
    static bool done = false;
    if (!done) {
        Oru::Icons::Qt::FontAwesome::Register();
        Oru::Icons::Qt::Icons::Register();
        Oru::Themes::Qml::Wyn::Style::initialize();
        done = true;
    }
    Oru::Themes::Qml::Wyn::Palette::instance()->setTheme(Oru::Themes::Qml::Wyn::Palette::Dark);
}

} // namespace Oru::Testing
