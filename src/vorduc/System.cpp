// Reset, parameter, notification, brake and test-mode packets.
#include "vorduc/System.h"

#include "vorduc/Module.h"

#include <chrono>
#include <cstring>
#include <iomanip>
#include <thread>

namespace Oru::DevireController::Vorduc {

namespace {

// Builds packets of command, sub-command, data length and data, hands them to the module's send
// functions, and turns packets back into text for logs. The type of the third argument picks the
// Send overload: a uint32_t is a retry count for a packet without data, a uint8_t is a single data
// byte, a string is text. The parameter functions go through these or build a longer request of
// their own, and the readers accept a reply only when its length byte matches the struct. The
// static print and log functions need no System object.
constexpr uint32_t Forever = 0xFFFFFFFF;
constexpr unsigned PauseUs = 100;
const char* const paramNames[] = {"DebounceParam",   "PrescaleParam",     "DisplayParam",
                                  "KeyboardInterval", "WriteParameters",   "StartMode",
                                  "ReadDebounceParam", "ReadPrescaleParam", "ReadDisplayParam"};
const char* const brakeNames[] = {"Off", "On"};

} // namespace

int System::writeParametersPauseMs = 30;

int System::Send(uint8_t command, uint8_t sub, uint32_t retries)
{
    const uint8_t request[] = {command, sub, 0};
    std::vector<uint8_t> reply;
    return _module.SendAndLogAck(request, sizeof request, reply, retries, PauseUs);
}

int System::Send(uint8_t command, uint8_t sub, uint8_t value)
{
    const uint8_t request[] = {command, sub, 1, value};
    std::vector<uint8_t> reply;
    return _module.MultipleSendAndLogAck(request, sizeof request, reply, Forever, PauseUs);
}

// Text below 60 characters goes out with its own length and no terminator: "abc" gives six bytes,
// with 3 in the length byte. Longer text is cut to 60 characters plus a zero, so the length byte
// is 61 and the data fills bytes 3 to 63.
int System::Send(uint8_t command, uint8_t sub, const std::string& text)
{
    uint8_t request[Module::ReportSize] = {command, sub};
    unsigned size;
    if (text.size() < 60) {
        request[2] = static_cast<uint8_t>(text.size());
        std::memcpy(request + 3, text.data(), text.size());
        size = 3 + static_cast<unsigned>(text.size());
    } else {
        request[2] = 61;
        std::memcpy(request + 3, text.data(), 60);
        request[63] = 0;
        size = Module::ReportSize;
    }
    std::vector<uint8_t> reply;
    return _module.SendAndLogAck(request, size, reply, Forever, PauseUs);
}

int System::SendNoWait(uint8_t command, uint8_t sub, uint32_t attempts)
{
    const uint8_t request[] = {command, sub, 0};
    // An `attempts` of 0xFFFFFFFF arrives in SendData as -1 after the cast.
    return _module.SendData(request, sizeof request, static_cast<int>(attempts), true);
}

int System::SendAndRead(uint8_t command, uint8_t sub, std::vector<uint8_t>& reply, uint32_t retries)
{
    const uint8_t request[] = {command, sub, 0};
    const int result = _module.SendAndLogAck(request, sizeof request, reply, retries, PauseUs);
    // A reply with data behind its three header bytes is reported by its full size; otherwise the
    // module's own result is passed on, so errors stay visible to the caller.
    if (result > 0 && reply.size() > 3)
        return static_cast<int>(reply.size());
    return result;
}

int System::StartStateNotifications(uint16_t interval, uint32_t retries)
{
    // The interval travels low byte first: 500 is 0x01F4 and is sent as 0xF4, 0x01. Log shows the
    // value 0xFFFF as a stop.
    const uint8_t request[] = {6, 3, 2, static_cast<uint8_t>(interval & 0xFF), static_cast<uint8_t>(interval >> 8)};
    std::vector<uint8_t> reply;
    return _module.MultipleSendAndLogAck(request, sizeof request, reply, retries, PauseUs);
}

int System::SetStartMode(uint8_t mode)
{
    return Send(6, 5, mode);
}

int System::WriteParameters()
{
    // Forever is a uint32_t and so selects the overload without data; a plain int literal here
    // would be ambiguous between the overloads. The pause follows only a positive result, and a
    // pause time of 0 or less turns it off.
    const int result = Send(6, 4, Forever);
    if (result > 0 && writeParametersPauseMs > 0 && Module::pauses.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(writeParametersPauseMs));
    return result;
}

int System::ReadDebounce(Debounce& d)
{
    std::vector<uint8_t> reply;
    const int result = SendAndRead(6, 6, reply, Forever);
    // The reply must hold 3 header bytes plus the 6 of the struct, with 6 in its length byte.
    // Otherwise `d` keeps its contents and the result is returned as it came.
    if (result >= 4 && reply.size() >= 3 + sizeof d && reply[2] == sizeof d) {
        std::memcpy(&d, reply.data() + 3, sizeof d);
        return static_cast<int>(reply.size());
    }
    return result;
}

int System::ReadPrescale(Prescale& p)
{
    std::vector<uint8_t> reply;
    const int result = SendAndRead(6, 7, reply, Forever);
    // The same test as in ReadDebounce, here with 3 data bytes, so at least 6 bytes in the reply.
    if (result >= 4 && reply.size() >= 3 + sizeof p && reply[2] == sizeof p) {
        std::memcpy(&p, reply.data() + 3, sizeof p);
        return static_cast<int>(reply.size());
    }
    return result;
}

int System::SetDebounceParam(Debounce& d, bool flag)
{
    // The copy is taken before sending, so it holds the requested values even if the transfer
    // fails.
    _debounce = d;
    uint8_t request[10] = {6, 0, 7};
    std::memcpy(request + 3, &d, sizeof d);
    // The seventh data byte carries the flag inverted: true is sent as 0, false as 1.
    request[9] = flag ? 0 : 1;
    std::vector<uint8_t> reply;
    return _module.SendAndLogAck(request, sizeof request, reply, Forever, PauseUs);
}

int System::SetPrescaleParam(Prescale& p)
{
    _prescale = p;
    const uint8_t request[] = {6, 1, 3, p.addr40, p.addr41, p.addr42};
    std::vector<uint8_t> reply;
    return _module.SendAndLogAck(request, sizeof request, reply, Forever, PauseUs);
}

void System::PrintState(std::ostream& os, const std::vector<uint8_t>& state)
{
    // The fixed offsets below reach up to byte 63, so a shorter report, or one of another kind,
    // prints nothing.
    if (state.size() < 64 || state[0] != Module::Notification)
        return;
    os << "module " << unsigned(state[1]) << " position " << unsigned(state[3]);
    for (int key = 1; key <= 32; ++key) {
        // Keys 1 to 32 sit in bytes 4 to 35; values 0 and 1 are left out of the line.
        const uint8_t value = state[key + 3];
        if (value > 1) {
            const std::ios_base::fmtflags flags = os.flags();
            os << " button " << key << " 0x" << std::hex << unsigned(value);
            // Without this the numbers that follow, such as the T-bar and jog values, would come
            // out in hexadecimal.
            os.flags(flags);
        }
    }
    // The jog byte is signed: 0xFF prints as -1.
    os << " tbar " << unsigned(state[36]) << " jog " << int(static_cast<int8_t>(state[37]));
    if (state[63] != 0)
        os << " temperature " << unsigned(state[63]);
    if (state[62] != 0)
        os << " error " << unsigned(state[62]);
    os << '\n';
}

const char* System::GetParamName(uint8_t param)
{
    return param < 9 ? paramNames[param] : "unknown";
}

const char* System::GetBrakeName(uint8_t brake)
{
    return brake < 2 ? brakeNames[brake] : "unknown";
}

std::ostream& System::LogDebounce(std::ostream& os, const uint8_t* data)
{
    // `data` points behind the packet header and follows the layout of Debounce. The times are
    // read low byte first: 0x2C, 0x01 gives 300.
    os << " jog(" << (data[0] | data[1] << 8) << ", " << unsigned(data[2]) << ") lever(" << (data[3] | data[4] << 8)
       << ", " << unsigned(data[5]) << ')';
    return os;
}

std::ostream& System::LogPrescale(std::ostream& os, const uint8_t* data)
{
    os << unsigned(data[0]) << ", " << unsigned(data[1]) << ", " << unsigned(data[2]);
    return os;
}

// Returns false, with nothing written, for a command not handled here, so the caller can tell that
// the packet is still undescribed. `packet` must include the header and the data that its
// sub-command implies.
bool System::Log(std::ostream& os, bool answer, const uint8_t* packet)
{
    const uint8_t command = packet[0];
    const uint8_t sub = packet[1];
    switch (command) {
    case 6:
        os << "System::Set" << GetParamName(sub);
        // An answer gets only the name; the data is decoded for requests alone.
        if (answer)
            return true;
        switch (sub) {
        case 0:
            LogDebounce(os, packet + 3);
            break;
        case 1:
            os << '(';
            LogPrescale(os, packet + 3) << ')';
            break;
        case 2:
        case 5:
            os << '(' << unsigned(packet[3]) << ')';
            break;
        case 3:
            if (packet[2] == 2) {
                const unsigned interval = packet[3] | packet[4] << 8;
                if (interval == 0xFFFF)
                    os << " Stop()";
                else
                    os << " Start(" << interval << ')';
            }
            break;
        default:
            break;
        }
        return true;
    case 3:
        os << (sub == 0 ? "NewStart" : sub == 1 ? "StartBootloader" : "");
        return true;
    case 7:
        os << (sub == 0 ? "StartTestMode" : sub == 1 ? "StopTestMode" : "");
        return true;
    case 8:
        os << "Brake " << GetBrakeName(sub);
        return true;
    default:
        return false;
    }
}

} // namespace Oru::DevireController::Vorduc
