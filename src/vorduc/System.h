// Reset, parameters, state notifications, brake and test mode.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc {

// Gives one module its parameter, notification and mode commands, as an object that holds only a
// reference to the module and copies of the parameters last set. The instance methods send through
// that reference and return the result as an int, while the static ones only format packets or
// names. Debounce and Prescale double as the packets' data bytes, so their layout is part of the
// protocol.
class Module;

class System
{
public:
#pragma pack(push, 1)
    // Copied byte for byte to and from packets. Without packing, padding after each span byte
    // would make it 8 bytes instead of 6 and shift the lever values.
    struct Debounce
    {
        uint16_t debounceTimeJog;
        uint8_t debounceSpanJog;
        uint16_t debounceTimeLever;
        uint8_t debounceSpanLever;
    };
    struct Prescale
    {
        uint8_t addr40;
        uint8_t addr41;
        uint8_t addr42;
    };
#pragma pack(pop)
    static_assert(sizeof(Debounce) == 6, "the DebounceParam data");
    static_assert(sizeof(Prescale) == 3, "the PrescaleParam data");

    explicit System(Module& module) : _module(module) {}

    int Send(uint8_t command, uint8_t sub, uint32_t retries);
    int Send(uint8_t command, uint8_t sub, uint8_t value);
    int Send(uint8_t command, uint8_t sub, const std::string& text);
    int SendNoWait(uint8_t command, uint8_t sub, uint32_t attempts);
    int SendAndRead(uint8_t command, uint8_t sub, std::vector<uint8_t>& reply, uint32_t retries);
    int StartStateNotifications(uint16_t interval, uint32_t retries);
    int SetStartMode(uint8_t mode);
    int WriteParameters();
    int ReadDebounce(Debounce& d);
    int ReadPrescale(Prescale& p);
    int SetDebounceParam(Debounce& d, bool flag);
    int SetPrescaleParam(Prescale& p);
    static void PrintState(std::ostream& os, const std::vector<uint8_t>& state);

    static const char* GetParamName(uint8_t param);
    static const char* GetBrakeName(uint8_t brake);
    static std::ostream& LogDebounce(std::ostream& os, const uint8_t* data);
    static std::ostream& LogPrescale(std::ostream& os, const uint8_t* data);
    static bool Log(std::ostream& os, bool answer, const uint8_t* packet);

    // The pause after WriteParameters, in milliseconds.
    static int writeParametersPauseMs;

private:
    // Not owned: the module must outlive this object.
    Module& _module;
    // The values last passed to the setters, zero before that; the read functions do not update
    // them.
    Debounce _debounce{};
    Prescale _prescale{};
};

} // namespace Oru::DevireController::Vorduc
