// The interface of the factory of package files.
#pragma once

#include <QString>

#include <memory>

namespace Oru::Brelo {

class IBreloFile;

class IBreloFileFactory
{
public:
    virtual ~IBreloFileFactory() = default;

    // Nothing is read or started yet.
    virtual std::shared_ptr<IBreloFile> Create(const QString& path) = 0;
};

} // namespace Oru::Brelo
