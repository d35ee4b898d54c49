// The start-up step that empties the package repository.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

namespace Oru::Brelo {

class IPackageRepository;

// Catches nothing: an exception of the repository leaves Initialize for the sequence.
class ClearPackageRepositoryInitialization : public Oru::Wy::Qt::Core::InitializableBase
{
    Q_OBJECT

public:
    explicit ClearPackageRepositoryInitialization(IPackageRepository& repository);

    void Initialize() override;
    std::string ToString() const override;

private:
    IPackageRepository& _repository;
};

} // namespace Oru::Brelo
