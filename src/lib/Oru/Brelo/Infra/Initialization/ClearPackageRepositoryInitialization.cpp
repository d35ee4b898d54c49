// The start-up step that empties the package repository.
#include "Oru/Brelo/Infra/Initialization/ClearPackageRepositoryInitialization.h"

#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"

namespace Oru::Brelo {

// Empties the repository and then signals Initialized; an exception from ClearItems skips the
// signal, so a failed clear is never announced as done.
ClearPackageRepositoryInitialization::ClearPackageRepositoryInitialization(IPackageRepository& repository) : _repository(repository) {}

void ClearPackageRepositoryInitialization::Initialize()
{
    _repository.ClearItems();
    emit Initialized();
}

std::string ClearPackageRepositoryInitialization::ToString() const
{
    return "ClearPackageRepositoryInitialization";
}

} // namespace Oru::Brelo
