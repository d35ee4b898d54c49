// The interface of the store of installed-package records.
#pragma once

#include "Oru/Hsk/List.h"

#include <QString>

#include <memory>

namespace Oru::Wy::Core {
class ISerializedObject;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IInstalledPackagesMetadata
{
public:
    virtual ~IInstalledPackagesMetadata() = default;

    // The package records, then the operating system's record last; read afresh each call.
    virtual Oru::Hsk::List<std::shared_ptr<Oru::Wy::Core::ISerializedObject>> Items() const = 0;
    // Writes the record of package `name`, replacing an earlier one.
    virtual void Add(const QString& name, const std::shared_ptr<Oru::Wy::Core::ISerializedObject>& metadata) = 0;
};

} // namespace Oru::Brelo
