// The "Tft back light" tile: one brightness step per click, the step as its status.
#include "Sources/ViewModels/TftBackLightViewModel.h"

#include "Oru/Icons/Qt/FontAwesome.h"

#include <memory>

TftBackLightViewModel::TftBackLightViewModel(bool enabled, QObject* parent, const std::string& folder,
                                             Oru::Wy::Core::ILogger* logger)
    : CommandToolViewModel<TftBackLight>(QStringLiteral("Tft back light"), QString(),
                                         Oru::Icons::Qt::FontAwesome::Television, enabled, parent,
                                         std::make_shared<TftBackLight>(folder, logger))
{
    SetStatus();
}

void TftBackLightViewModel::SetStatus()
{
    SetStatus(QString::number(_command->GetStep()));
}
