// Demangling through the C++ runtime.
#include "Oru/Wy/Core/TypeInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Oru::Wy::Core {

namespace {
struct FreeDeleter
{
    void operator()(char* p) const { std::free(p); }
};

// True and the demangled text in `out` when `name` is a mangled name.
bool TryDemangle(const char* name, std::string& out)
{
    if (name == nullptr)
        return false;
    int status = 0;
    std::unique_ptr<char, FreeDeleter> text(abi::__cxa_demangle(name, nullptr, nullptr, &status));
    if (status != 0 || !text)
        return false;
    out = text.get();
    return true;
}
} // namespace

std::string TypeInfo::Demangle(const char* name)
{
    std::string text;
    if (!TryDemangle(name, text))
        return name == nullptr ? std::string() : std::string(name);
    return text;
}

std::string TypeInfo::DemangleName(const char* name)
{
    std::string text;
    if (!TryDemangle(name, text))
        return name == nullptr ? std::string() : std::string(name);
    const auto colon = text.rfind(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

} // namespace Oru::Wy::Core
