// The one-line stream form of the system's exceptions: message, file:line and function.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

#include <ostream>

namespace Oru::Quellan::Infrastructure {

// "<what> <file>:<line> in <function>", the file part only with a file name and the
// function part only with a non-empty function text; no line end, nested ones not followed.
std::ostream& operator<<(std::ostream& stream, const Oru::Wy::Core::BaseException& exception);

} // namespace Oru::Quellan::Infrastructure
