// The launcher's own exception.
#include "Oru/Quellan/Domain/QuellanException.h"

namespace Oru::Quellan::Domain {

// Hands the throw site and message to BaseException; only the detail code is kept in this class.
QuellanException::QuellanException(Oru::Wy::Core::SourceInfo source, const std::string& message, int code)
    : BaseException(source, message), _code(code)
{
}

QuellanException::~QuellanException() = default;

} // namespace Oru::Quellan::Domain
