// The integer result codes of module communication and their texts.
#pragma once

#include <string>

namespace Oru::DevireController::Communication {

// A result of 0 or more is success (a byte count); the negative codes -1 to
// -12 are libusb's codes of the same meaning, passed through from the USB
// transport.
struct CommunicationError
{
    static constexpr int Success = 0;
    static constexpr int IoError = -1;
    static constexpr int InvalidParam = -2;
    static constexpr int Access = -3;
    static constexpr int NoDevice = -4;
    static constexpr int NotFound = -5;
    static constexpr int Busy = -6;
    static constexpr int Timeout = -7;
    static constexpr int Overflow = -8;
    static constexpr int Pipe = -9;
    static constexpr int Interrupted = -10;
    static constexpr int NoMemory = -11;
    static constexpr int NotSupported = -12;
    static constexpr int MissingJogCable = -13;

    // "Unknown" for a code outside the table; never fails.
    static std::string ToString(int code);
};

} // namespace Oru::DevireController::Communication
