// The module's OLED flash: erase, CRC, block read and write.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace Oru::DevireController::Vorduc {

// Presents the OLED flash of one module as numbered sectors that are erased, read, written and
// compared by CRC. A Flash object holds only a reference to its Module and an answer buffer, so
// callers create one on the stack for a job, as FlashValidation does, and the module must outlive
// it.
class Module;

class Flash
{
public:
    explicit Flash(Module& module) : _module(module) {}
    Module& GetModule() const { return _module; }

    int Erase(uint16_t sector, uint8_t count);
    uint16_t GetCrc(uint16_t sector);
    // The one-byte count caps a block at 255 bytes, so a sector of 4096 bytes takes at least 17
    // blocks.
    int ReadBlock(uint16_t sector, uint16_t offset, std::vector<uint8_t>& reply, uint8_t count);
    std::vector<uint8_t> ReadBlock(uint16_t sector, uint16_t offset, uint8_t count);
    // FlashValidation's callback gets the block's offset within the sector and the raw answer,
    // whose data starts at index 3.
    int Read(uint16_t sector, uint16_t offset, uint32_t size,
             const std::function<bool(uint16_t, const std::vector<uint8_t>&)>& onBlock);
    int Read(std::vector<uint8_t>& out, int position, uint16_t sector, uint16_t offset, uint32_t size);
    bool VerifyData(uint16_t sector, const void* expected, uint32_t size);
    bool VerifyCrc(uint16_t first, const std::vector<uint16_t>& crcs);
    bool VerifyCrc(uint16_t first, const std::vector<uint8_t>& data);
    int WriteBlock(uint16_t sector, uint16_t offset, const void* data, uint8_t count);
    int Write(uint16_t sector, uint16_t offset, const void* data, uint32_t size,
              const std::function<bool(uint16_t)>& progress = NullProgess);
    int ReadAck(int timeout);

    static bool NullProgess(uint16_t);
    static const char* GetSubCommandName(uint8_t subCommand);
    static bool Log(std::ostream& os, bool answer, const uint8_t* packet);

private:
    int WriteBlock(uint16_t sector, uint16_t offset, const void* data, uint8_t count, std::vector<uint8_t>& reply);

    Module& _module;
    // The answer buffer of the last block, kept for the next one.
    std::vector<uint8_t> _answer;
};

} // namespace Oru::DevireController::Vorduc
