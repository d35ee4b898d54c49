// The QML types, fonts, icon fonts and theme that the launcher's views import.
#include "Oru/Quellan/Presentation/QmlTypes.h"

#include "Oru/Icons/Qt/FontAwesome.h"
#include "Oru/Icons/Qt/Icons.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IpAddressViewModel.h"
#include "Oru/Themes/Qml/Wyn/Style.h"
#include "Oru/Wy/Qml/Core/Fonts.h"
#include "Oru/Wy/Qml/Core/StaticLibInitializer.h"

#include <QCoreApplication>
#include <QMetaType>
#include <qqml.h>

#include <functional>
#include <string>

namespace Oru::Quellan::Presentation {

void QmlTypes::Register()
{
    // Once per process: the Controls 2 style can only be chosen before the first QML that
    // imports the controls is loaded.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Oru::Icons::Qt::FontAwesome::Register();
    Oru::Icons::Qt::Icons::Register();
    Oru::Themes::Qml::Wyn::Style::initialize();
    // The fonts are compiled-in resources of the Qt utility library, registered once here
    // since the root context (which registers them too) is set only afterwards.
    Oru::Wy::Qml::Core::StaticLibInitializer::Initialize();
    Oru::Wy::Qml::Core::Fonts::Register();
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
    qRegisterMetaType<std::string>("std::string");
}

void registerTypes()
{
    qmlRegisterType<IpAddressViewModel>("Oru.Quellan", 1, 0, "IpAddressViewModel");
}

} // namespace Oru::Quellan::Presentation

namespace {

// Runs when the library is loaded (beside the empty role table of IpAddressViewModel): the
// type registration is handed to the application object's construction, or runs at once
// when the application object exists already.
const bool StaticRegistration = [] {
    qAddPreRoutine(&Oru::Quellan::Presentation::registerTypes);
    return true;
}();

} // namespace
