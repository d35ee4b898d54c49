// The default names of an object: its dynamic type's demangled class name.
#include "Oru/Wy/Core/Threading/IObject.h"

#include "Oru/Wy/Core/TypeInfo.h"

#include <typeinfo>

namespace Oru::Wy::Core {

std::string IObject::TypeName() const
{
    return TypeInfo::DemangleName(typeid(*this).name());
}

std::string IObject::ToString() const
{
    return TypeInfo::DemangleName(typeid(*this).name());
}

std::string IObject::ToDisplayString() const
{
    return TypeInfo::DemangleName(typeid(*this).name());
}

} // namespace Oru::Wy::Core
