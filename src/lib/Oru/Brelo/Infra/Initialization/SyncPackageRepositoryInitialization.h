// The start-up step that brings the available versions from the package sources.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"

namespace Oru::Brelo {

class IPackageRepository;

// Catches nothing: an exception of the repository leaves Initialize for the sequence.
class SyncPackageRepositoryInitialization : public Oru::Wy::Qt::Core::InitializableBase
{
    Q_OBJECT

public:
    explicit SyncPackageRepositoryInitialization(IPackageRepository& repository);

    void Initialize() override;
    std::string ToString() const override;

private:
    IPackageRepository& _repository;
};

} // namespace Oru::Brelo
