// The start-up step that fills the package repository with the installed packages.
#include "Oru/Brelo/Infra/Initialization/DetectInstalledPackageRepositoryInitialization.h"

#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"

namespace Oru::Brelo {

DetectInstalledPackageRepositoryInitialization::DetectInstalledPackageRepositoryInitialization(IPackageRepository& repository) : _repository(repository) {}

void DetectInstalledPackageRepositoryInitialization::Initialize()
{
    _repository.DetectInstalled();
    emit Initialized();
}

std::string DetectInstalledPackageRepositoryInitialization::ToString() const
{
    return "DetectInstalledPackageRepositoryInitialization";
}

} // namespace Oru::Brelo
