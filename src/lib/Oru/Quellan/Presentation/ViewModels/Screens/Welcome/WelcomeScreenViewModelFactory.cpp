// Makes the welcome screen with the launcher's services.
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModelFactory.h"

#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/WelcomeScreenViewModel.h"

namespace Oru::Quellan::Presentation {

// Stores the collaborators of the welcome screen once, so that a caller of Create supplies just
// the network settings. The services are kept as references, while both paths are copied into
// strings, so the arguments for them may be temporaries.
WelcomeScreenViewModelFactory::WelcomeScreenViewModelFactory(
    IScreensStackViewModel& stack, Oru::Quellan::Domain::IVersions& versions,
    Oru::Quellan::Domain::IApplicationUpdateService& service, Oru::Quellan::Domain::IOperatingSystemUpdate& osUpdate,
    Oru::Wy::Core::ILoggerFactory& loggerFactory, Oru::Quellan::Infrastructure::NetworkCardConfigurator& configurator,
    const std::string& hostsPath, const std::string& configurationFolder)
    : _stack(stack),
      _versions(versions),
      _service(service),
      _osUpdate(osUpdate),
      _loggerFactory(loggerFactory),
      _configurator(configurator),
      _hostsPath(hostsPath),
      _configurationFolder(configurationFolder)
{
}

WelcomeScreenViewModelFactory::~WelcomeScreenViewModelFactory() = default;

std::shared_ptr<IScreenViewModel> WelcomeScreenViewModelFactory::Create(Oru::Wy::Core::NetworkSettings& settings)
{
    // Each call builds a new screen, and screens from one factory share the same stack, versions,
    // services and configurator. make_shared is required here because the screen must be owned by
    // a shared_ptr from the start.
    return std::make_shared<WelcomeScreenViewModel>(settings, _stack, _versions, _service, _osUpdate, _loggerFactory,
                                                    _configurator, _hostsPath, _configurationFolder);
}

} // namespace Oru::Quellan::Presentation
