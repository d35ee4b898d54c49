// Makes the welcome screen with the launcher's services.
#pragma once

#include "Oru/Quellan/Domain/IApplicationUpdateService.h"
#include "Oru/Quellan/Domain/IOperatingSystemUpdate.h"
#include "Oru/Quellan/Domain/IVersions.h"
#include "Oru/Quellan/Infrastructure/Communication/NetworkCardConfigurator.h"
#include "Oru/Quellan/Infrastructure/FileConfiguration.h"
#include "Oru/Quellan/Presentation/ViewModels/Screens/Welcome/IWelcomeScreenViewModelFactory.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreensStackViewModel.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::Quellan::Presentation {

// Gathers what a welcome screen needs beyond its network settings and hands it on each time Create
// is called. The caller receives the screen through the IScreenViewModel interface and so does not
// depend on the concrete class. The factory keeps no pointer to the screens it makes; their
// lifetime is decided by whoever holds the returned shared_ptr. The settings passed to Create are
// held by reference in the screen, so they must live as long as it does.
class WelcomeScreenViewModelFactory : public IWelcomeScreenViewModelFactory
{
public:
    // Everything given by reference must outlive the factory and its screens; the paths
    // are the screens' hosts file and configuration folder.
    WelcomeScreenViewModelFactory(IScreensStackViewModel& stack, Oru::Quellan::Domain::IVersions& versions,
                                  Oru::Quellan::Domain::IApplicationUpdateService& service,
                                  Oru::Quellan::Domain::IOperatingSystemUpdate& osUpdate,
                                  Oru::Wy::Core::ILoggerFactory& loggerFactory,
                                  Oru::Quellan::Infrastructure::NetworkCardConfigurator& configurator,
                                  const std::string& hostsPath = "/etc/hosts",
                                  const std::string& configurationFolder =
                                      Oru::Quellan::Infrastructure::FileConfiguration::Folder);
    ~WelcomeScreenViewModelFactory() override;

    // A WelcomeScreenViewModel made with std::make_shared; its constructor calls SyncInstalled.
    std::shared_ptr<IScreenViewModel> Create(Oru::Wy::Core::NetworkSettings& settings) override;

private:
    // Reference members are bound once in the constructor and cannot be reseated, so a factory
    // serves one set of services for its whole life.
    IScreensStackViewModel& _stack;
    Oru::Quellan::Domain::IVersions& _versions;
    Oru::Quellan::Domain::IApplicationUpdateService& _service;
    Oru::Quellan::Domain::IOperatingSystemUpdate& _osUpdate;
    Oru::Wy::Core::ILoggerFactory& _loggerFactory;
    Oru::Quellan::Infrastructure::NetworkCardConfigurator& _configurator;
    const std::string _hostsPath;
    // Must end with a slash, because the screen expects the folder in that form.
    const std::string _configurationFolder;
};

} // namespace Oru::Quellan::Presentation
