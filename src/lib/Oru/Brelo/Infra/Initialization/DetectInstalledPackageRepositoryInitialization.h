// The start-up step that fills the package repository with the installed packages.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

namespace Oru::Brelo {

class IPackageRepository;

// Catches nothing: an exception of the repository leaves Initialize for the sequence.
class DetectInstalledPackageRepositoryInitialization : public Oru::Wy::Qt::Core::InitializableBase
{
    Q_OBJECT

public:
    explicit DetectInstalledPackageRepositoryInitialization(IPackageRepository& repository);

    void Initialize() override;
    std::string ToString() const override;

private:
    IPackageRepository& _repository;
};

} // namespace Oru::Brelo
