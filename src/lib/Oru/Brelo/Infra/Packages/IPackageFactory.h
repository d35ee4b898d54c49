// The interface of the factory of packages.
#pragma once

#include <QString>

#include <memory>

namespace Oru::Brelo {

class IPackage;

class IPackageFactory
{
public:
    virtual ~IPackageFactory() = default;

    // Without a package file.
    virtual std::shared_ptr<IPackage> Create(const QString& name) = 0;
    virtual std::shared_ptr<IPackage> Create(const QString& name, const QString& fileName) = 0;
};

} // namespace Oru::Brelo
