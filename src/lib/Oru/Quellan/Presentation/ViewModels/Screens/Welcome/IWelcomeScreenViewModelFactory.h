// Makes the welcome screen on the network settings that the launcher selected.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreenViewModel.h"
#include "Oru/Wy/Core/Network/NetworkSettings.h"

#include <memory>

namespace Oru::Quellan::Presentation {

class IWelcomeScreenViewModelFactory
{
public:
    virtual ~IWelcomeScreenViewModelFactory() = default;

    // A new, independent screen on `settings`, which must outlive it.
    virtual std::shared_ptr<IScreenViewModel> Create(Oru::Wy::Core::NetworkSettings& settings) = 0;
};

} // namespace Oru::Quellan::Presentation
