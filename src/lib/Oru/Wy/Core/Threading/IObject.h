// The interface of anything that can name itself.
#pragma once

#include <string>

namespace Oru::Wy::Core {

class IObject
{
public:
    virtual ~IObject() = default;

    // Each defaults to the dynamic type's class name without its namespaces,
    // so a class that overrides nothing still names itself in log lines.
    virtual std::string TypeName() const;
    virtual std::string ToString() const;
    virtual std::string ToDisplayString() const;
};

} // namespace Oru::Wy::Core
