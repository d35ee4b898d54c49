// The "Tft back light ramp-up" tile: the backlight through all its steps, then back to 8.
#include "Sources/ViewModels/TftBackLightRampUpViewModel.h"

#include "Oru/Icons/Qt/FontAwesome.h"

#include <memory>

TftBackLightRampUpViewModel::TftBackLightRampUpViewModel(bool enabled, QObject* parent, const std::string& folder,
                                                         Oru::Wy::Core::ILogger* logger,
                                                         std::chrono::milliseconds pause)
    : CommandToolViewModel<TftBackLightRampUp>(QStringLiteral("Tft back light ramp-up"), QString(),
                                               Oru::Icons::Qt::FontAwesome::Television, enabled, parent,
                                               std::make_shared<TftBackLightRampUp>(folder, logger, pause))
{
}
