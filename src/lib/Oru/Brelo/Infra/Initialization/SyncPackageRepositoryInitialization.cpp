// The start-up step that brings the available versions from the package sources.
#include "Oru/Brelo/Infra/Initialization/SyncPackageRepositoryInitialization.h"

#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"

namespace Oru::Brelo {

SyncPackageRepositoryInitialization::SyncPackageRepositoryInitialization(IPackageRepository& repository) : _repository(repository) {}

void SyncPackageRepositoryInitialization::Initialize()
{
    _repository.Sync();
    emit Initialized();
}

std::string SyncPackageRepositoryInitialization::ToString() const
{
    return "SyncPackageRepositoryInitialization";
}

} // namespace Oru::Brelo
