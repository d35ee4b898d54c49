// Raw OLED controller packets.
#include "vorduc/OledRaw.h"

#include "vorduc/Log.h"
#include "vorduc/Module.h"
#include "vorduc/Trace.h"

#include <algorithm>
#include <cstring>

namespace Oru::DevireController::Vorduc {

namespace {

// Wraps raw bytes in packets for the display controller: a leading 2, the sub-command, the length,
// then the data. Control and data bytes differ only in the sub-command and share SendBytes, and
// Log prints such packets.
const char* const names[] = {"Control", "Data", "Reset"};

} // namespace

int OledRaw::SendBytes(uint8_t subCommand, const void* bytes, int count)
{
    // A negative count becomes 0 and `bytes` is then not read; a count of 70 becomes 61 and the
    // rest is dropped.
    const int n = std::clamp(count, 0, 61);
    uint8_t request[Module::ReportSize] = {2, subCommand, static_cast<uint8_t>(n)};
    if (n > 0)
        std::memcpy(request + 3, bytes, n);
    return _module.SendData(request, 3 + n, 1, true);
}

int OledRaw::SendControlBytes(const void* bytes, int count)
{
    return SendBytes(0, bytes, count);
}

int OledRaw::SendDataBytes(const void* bytes, int count)
{
    return SendBytes(1, bytes, count);
}

int OledRaw::SetContrast(uint8_t contrast)
{
    // The debug flag is on for these two packets and then returns to its former value. The control
    // byte has to go before the contrast value it announces.
    const bool old = debug;
    debug = true;
    const uint8_t control = 0xC1;
    SendControlBytes(&control, 1);
    const int result = SendDataBytes(&contrast, 1);
    debug = old;
    return result;
}

const char* OledRaw::GetSubCommandName(uint8_t subCommand)
{
    return subCommand < 3 ? names[subCommand] : "";
}

bool OledRaw::Log(std::ostream& os, bool answer, const uint8_t* packet)
{
    if (packet[0] != 2)
        return false;
    os << "OledRaw::" << GetSubCommandName(packet[1]);
    if (answer)
        return true;
    if (packet[1] == 0 || packet[1] == 1) {
        os << '(' << unsigned(packet[2]) << ')';
        // The length comes from the packet itself, so it is capped at the most that SendBytes puts
        // in one.
        Vorduc::Log::LogHexArray(os, packet + 3, std::min<unsigned>(packet[2], 61));
    } else if (packet[1] == 2) {
        os << "()";
    }
    return true;
}

} // namespace Oru::DevireController::Vorduc
