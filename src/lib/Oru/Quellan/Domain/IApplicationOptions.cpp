// The one-line description of the launcher's options.
#include "Oru/Quellan/Domain/IApplicationOptions.h"

namespace Oru::Quellan::Domain {

std::ostream& operator<<(std::ostream& stream, const IApplicationOptions& options)
{
    // The flags as digits, whatever boolalpha the stream has.
    const auto digit = [](bool on) { return on ? '1' : '0'; };
    stream << "ARM" << " build" << " hmdi:" << digit(options.IsHdmi()) << " fullscreen:"
           << digit(options.IsFullScreen()) << " scale: " << options.GetScale() << " mouse:"
           << digit(options.IsMouse()) << " testDriver:" << digit(options.IsTestDriver()) << " frameRate:"
           << digit(options.IsFrameRateVisible());
    return stream;
}

} // namespace Oru::Quellan::Domain
