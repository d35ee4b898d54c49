// Raw bytes to the module's OLED controller.
#pragma once

#include <cstdint>
#include <ostream>

namespace Oru::DevireController::Vorduc {

class Module;

class OledRaw
{
public:
    explicit OledRaw(Module& module) : _module(module) {}

    // At most 61 bytes; sent without waiting for an answer.
    int SendControlBytes(const void* bytes, int count);
    int SendDataBytes(const void* bytes, int count);
    int SetContrast(uint8_t contrast);

    static const char* GetSubCommandName(uint8_t subCommand);
    static bool Log(std::ostream& os, bool answer, const uint8_t* packet);

private:
    int SendBytes(uint8_t subCommand, const void* bytes, int count);

    Module& _module;
};

} // namespace Oru::DevireController::Vorduc
