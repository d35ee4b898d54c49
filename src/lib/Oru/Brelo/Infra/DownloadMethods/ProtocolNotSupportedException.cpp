// The failure of a source URI whose scheme has no download method.
#include "Oru/Brelo/Infra/DownloadMethods/ProtocolNotSupportedException.h"

namespace Oru::Brelo {

ProtocolNotSupportedException::ProtocolNotSupportedException(Oru::Wy::Core::SourceInfo source,
                                                             const std::string& scheme)
    : BaseException(source, scheme + " is not supported")
{
}

} // namespace Oru::Brelo
