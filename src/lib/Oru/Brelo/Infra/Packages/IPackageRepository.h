// The interface of the in-memory list of known packages.
#pragma once

#include "Oru/Hsk/List.h"

#include <QString>

#include <memory>

namespace Oru::Brelo {

class IPackage;

class IPackageRepository
{
public:
    virtual ~IPackageRepository() = default;

    virtual void ClearItems() = 0;
    // Fetches the catalogue and merges it: package files and available versions.
    virtual void Sync() = 0;
    // Merges the installed-package records: installed versions.
    virtual void DetectInstalled() = 0;
    // A copy, in order of first appearance.
    virtual Oru::Hsk::List<std::shared_ptr<IPackage>> Items() const = 0;
    // Case-sensitive; empty when no package has that name.
    virtual std::shared_ptr<IPackage> Find(const QString& name) = 0;
};

} // namespace Oru::Brelo
