// A module's flash memory and its answers to the flash commands, for tests that run flash traffic without hardware.
#pragma once

#include "Oru/Wy/Core/Crc16.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Oru::Testing {

// The module side of the flash command (5), independent of any transport:
// Answer takes one written request and gives the reports the module sends
// back, 64 bytes each, zero-filled as modules send them.
// - [05][00] write: the bytes go to flash; an acknowledgement.
// - [05][01] erase: the sector count's sectors read 0xFF again; an acknowledgement.
// - [05][02] CRC: [05][02][04][sector][CRC-16 of the whole sector].
// - [05][03] read: [05][03][count] and the bytes.
// Other requests, and flash requests too short for their layout, go
// unanswered. Flash holds 65536 sectors of 4096 bytes, all 0xFF until
// written. A sector and an offset address byte sector * 4096 + offset, so
// an offset past the sector's end reaches into the sectors after it; the
// end of flash wraps to its start.
//
// Faults are scripted per request: the index counts the requests of one
// sub-command from the first one answered. Any thread may script and
// inspect the simulator while another one has it answer.
class ModuleSimulator
{
public:
    using Report = std::vector<uint8_t>;

    static constexpr uint8_t FlashCommand = 5;
    static constexpr uint8_t WriteSub = 0;
    static constexpr uint8_t EraseSub = 1;
    static constexpr uint8_t CrcSub = 2;
    static constexpr uint8_t ReadSub = 3;
    static constexpr std::size_t SectorSize = 4096;
    static constexpr uint8_t Erased = 0xFF;

    enum class Fault
    {
        // No answer; the request is not carried out.
        Silence,
        // [05][sub][02][AA][54]; the request is not carried out.
        BadAcknowledgement,
        // A good acknowledgement in place of the reply; nothing is carried out.
        Acknowledgement,
        // A data reply one byte short: a read gives count - 1 bytes, a CRC
        // reply has data length 3 (the sector and half the CRC). Writes and
        // erases are answered as usual.
        ShortReply,
    };

    // Requests `index` to `index + times - 1` of `subCommand` meet `fault`.
    void InjectFault(uint8_t subCommand, std::size_t index, Fault fault, std::size_t times = 1)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (std::size_t i = 0; i < times; ++i)
            _faults[{subCommand, index + i}] = fault;
    }

    std::vector<Report> Answer(const uint8_t* request, std::size_t length)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (request == nullptr || length < 3 || request[0] != FlashCommand)
            return {};
        const uint8_t sub = request[1];
        const std::size_t index = _requests[sub]++;

        Fault fault{};
        bool faulty = false;
        if (const auto found = _faults.find({sub, index}); found != _faults.end()) {
            fault = found->second;
            faulty = true;
        }
        if (faulty && fault == Fault::Silence)
            return {};
        if (faulty && fault == Fault::BadAcknowledgement)
            return {Padded({FlashCommand, sub, 0x02, 0xAA, 0x54})};
        if (faulty && fault == Fault::Acknowledgement)
            return {Acknowledgement(sub)};
        const bool shortReply = faulty && fault == Fault::ShortReply;

        switch (sub) {
        case WriteSub: {
            if (length < 7 || request[2] < 4 || length < 3u + request[2])
                return {};
            WriteLocked(Read16(request + 3), Read16(request + 5), Report(request + 7, request + 3 + request[2]));
            return {Acknowledgement(sub)};
        }
        case EraseSub: {
            if (length < 6)
                return {};
            for (int i = 0; i < request[5]; ++i)
                _sectors.erase(static_cast<uint16_t>(Read16(request + 3) + i));
            return {Acknowledgement(sub)};
        }
        case CrcSub: {
            if (length < 5)
                return {};
            const uint16_t sector = Read16(request + 3);
            const uint16_t crc = CrcLocked(sector);
            Report reply{FlashCommand, sub, 4, request[3], request[4], static_cast<uint8_t>(crc & 0xFF),
                         static_cast<uint8_t>(crc >> 8)};
            if (shortReply) {
                reply[2] = 3;
                reply.pop_back();
            }
            return {Padded(std::move(reply))};
        }
        case ReadSub: {
            if (length < 8)
                return {};
            const uint8_t count = request[7];
            const uint8_t sent = shortReply && count > 0 ? static_cast<uint8_t>(count - 1) : count;
            Report reply{FlashCommand, sub, sent};
            const Report bytes = ReadLocked(Read16(request + 3), Read16(request + 5), sent);
            reply.insert(reply.end(), bytes.begin(), bytes.end());
            return {Padded(std::move(reply))};
        }
        default:
            return {};
        }
    }

    // --- Flash, directly ---

    void Write(uint16_t sector, uint16_t offset, const Report& bytes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        WriteLocked(sector, offset, bytes);
    }

    Report Read(uint16_t sector, uint16_t offset, std::size_t count) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return ReadLocked(sector, offset, count);
    }

    void Erase(uint16_t sector)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _sectors.erase(sector);
    }

    // The CRC-16 of the whole sector, as the module answers it.
    uint16_t Crc(uint16_t sector) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return CrcLocked(sector);
    }

    // The requests of that sub-command answered so far, faulty ones included.
    std::size_t Requests(uint8_t subCommand) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto found = _requests.find(subCommand);
        return found == _requests.end() ? 0 : found->second;
    }

    // --- Reports ---

    static Report Padded(Report report)
    {
        report.resize(std::max<std::size_t>(report.size(), 64), 0);
        return report;
    }

    static Report Acknowledgement(uint8_t subCommand)
    {
        return Padded({FlashCommand, subCommand, 0x02, 0xAA, 0x55});
    }

private:
    using Sector = std::vector<uint8_t>;

    // 65536 sectors of 4096 bytes.
    static constexpr uint32_t AddressMask = 0x0FFFFFFF;

    static uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

    static uint32_t Address(uint16_t sector, uint16_t offset)
    {
        return (static_cast<uint32_t>(sector) * SectorSize + offset) & AddressMask;
    }

    void WriteLocked(uint16_t sector, uint16_t offset, const Report& bytes)
    {
        uint32_t address = Address(sector, offset);
        for (const uint8_t byte : bytes) {
            Sector& memory = _sectors.try_emplace(static_cast<uint16_t>(address / SectorSize), SectorSize, Erased)
                                 .first->second;
            memory[address % SectorSize] = byte;
            address = (address + 1) & AddressMask;
        }
    }

    Report ReadLocked(uint16_t sector, uint16_t offset, std::size_t count) const
    {
        Report bytes;
        uint32_t address = Address(sector, offset);
        for (std::size_t i = 0; i < count; ++i) {
            const auto found = _sectors.find(static_cast<uint16_t>(address / SectorSize));
            bytes.push_back(found == _sectors.end() ? Erased : found->second[address % SectorSize]);
            address = (address + 1) & AddressMask;
        }
        return bytes;
    }

    uint16_t CrcLocked(uint16_t sector) const
    {
        Oru::Wy::Core::Crc16 crc;
        const auto found = _sectors.find(sector);
        if (found == _sectors.end())
            return crc.Value(Erased, static_cast<unsigned int>(SectorSize));
        return crc.Value(found->second.data(), static_cast<unsigned int>(SectorSize));
    }

    // Guards everything below.
    mutable std::mutex _mutex;
    // Sectors never written, or erased since, are absent and read 0xFF.
    std::map<uint16_t, Sector> _sectors;
    std::map<uint8_t, std::size_t> _requests;
    std::map<std::pair<uint8_t, std::size_t>, Fault> _faults;
};

} // namespace Oru::Testing
