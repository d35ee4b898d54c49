// Demangling of type and symbol names.
#pragma once

#include <string>

namespace Oru::Wy::Core {

class TypeInfo
{
public:
    // The demangled text, or the input unchanged when it is no mangled name.
    static std::string Demangle(const char* name);
    // The demangled text after its last ':'.
    static std::string DemangleName(const char* name);
};

} // namespace Oru::Wy::Core
