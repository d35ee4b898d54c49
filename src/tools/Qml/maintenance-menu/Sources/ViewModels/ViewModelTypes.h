// The QML module of the menu's view models and the registration of their types.
#pragma once

#include <QtQml/qqml.h>

#include <QString>

namespace Oru::Maintenance::Presentation {

constexpr const char* ViewModelsModule = "Oru.DevireController.ViewModels";
constexpr int ViewModelsMajorVersion = 1;
constexpr int ViewModelsMinorVersion = 0;

// What QML reports when a document tries to create one of them.
inline QString ViewModelReason()
{
    return QStringLiteral("View models are supplied by the program and cannot be created in QML");
}

// Registers T as the uncreatable type `name` of the module. Main thread, before a document
// that names the type is loaded.
template <typename T>
void RegisterViewModelType(const char* name)
{
    qmlRegisterUncreatableType<T>(ViewModelsModule, ViewModelsMajorVersion, ViewModelsMinorVersion, name,
                                  ViewModelReason());
}

} // namespace Oru::Maintenance::Presentation
