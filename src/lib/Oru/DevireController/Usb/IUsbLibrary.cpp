// The USB library interface's out-of-line parts.
#include "Oru/DevireController/Usb/IUsbLibrary.h"

namespace Oru::DevireController::Usb {

IUsbLibrary::~IUsbLibrary() = default;

} // namespace Oru::DevireController::Usb
