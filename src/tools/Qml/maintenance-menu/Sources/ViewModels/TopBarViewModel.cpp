// The title and version that the menu's top bar shows.
#include "Sources/ViewModels/TopBarViewModel.h"

#include "Sources/ViewModels/ViewModelTypes.h"

#include <utility>

namespace Oru::DevireController::Tool {

// Holds a title that can change and a version fixed at construction. The slot setTitle takes its
// text by value and hands it to SetTitle, so both ways store first and signal after.
TopBarViewModel::TopBarViewModel(QString&& title, QString&& version, QObject* parent)
    : QObject(parent), _title(std::move(title)), _version(std::move(version))
{
}

void TopBarViewModel::RegisterType()
{
    Oru::Maintenance::Presentation::RegisterViewModelType<TopBarViewModel>("TopBarViewModel");
}

void TopBarViewModel::SetTitle(QString&& title)
{
    _title = std::move(title);
    // Sends the member, because the parameter has already been moved from.
    emit titleChanged(_title);
}

void TopBarViewModel::setTitle(QString title)
{
    SetTitle(std::move(title));
}

} // namespace Oru::DevireController::Tool
