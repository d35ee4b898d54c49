// The one-line stream form of the system's exceptions.
#include "Oru/Quellan/Infrastructure/Logs/BaseExceptionStream.h"

namespace Oru::Quellan::Infrastructure {

std::ostream& operator<<(std::ostream& stream, const Oru::Wy::Core::BaseException& exception)
{
    const char* message = exception.what();
    // A null text fails the stream, as writing one would, without reading through it.
    if (message == nullptr)
        stream.setstate(std::ios_base::badbit);
    else
        stream << message;
    stream << ' ';
    if (exception.GetFile() != nullptr)
        stream << exception.GetFile() << ':' << exception.GetLine();
    if (exception.GetFunction() != nullptr && *exception.GetFunction() != '\0')
        stream << " in " << exception.GetFunction();
    return stream;
}

} // namespace Oru::Quellan::Infrastructure
