// Out-of-line parts of the leaf exceptions.
#include "Oru/Wy/Core/Exception.h"

namespace Oru::Wy::Core::Exception {

namespace {
// Forms the text of a system error: "open" with code 2 gives "open 2".
std::string Describe(const std::string& message, int code)
{
    return message + " " + std::to_string(code);
}
} // namespace

// The category is kept by address, so it must outlive the exception.
System::System(SourceInfo source, int code, const std::error_category& category, std::string message)
    : Base<System>(source, Describe(message, code)),
      _category(&category),
      _code(code),
      _description(Describe(message, code))
{
}

} // namespace Oru::Wy::Core::Exception
