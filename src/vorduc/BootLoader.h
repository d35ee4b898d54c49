// One exchange with a module's boot loader: framing, sends and timed resends, answers.
#pragma once

#include "vorduc/BootLoaderCommand.h"
#include "vorduc/HexManager.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Oru::DevireController::Vorduc {

class Module;

// The frame CRC: polynomial 0x1021 from 0, no reflection, no final XOR; 0 for no bytes.
uint16_t CalculateCrc(const char* data, unsigned length);
uint16_t CalculateCrc(const uint8_t* data, uint16_t length);

// A frame is SOH, the escaped body (command, data, CRC low byte first), EOT;
// a body byte equal to SOH, EOT or DLE is preceded by DLE. One object per
// exchange, on the thread of the Module operation that runs it.
class BootLoader
{
public:
    static constexpr uint8_t SOH = 0x01;
    static constexpr uint8_t EOT = 0x04;
    static constexpr uint8_t DLE = 0x10;
    static constexpr unsigned MaxFrame = 1024;
    // The records one PROGRAM_FLASH frame carries at most.
    static constexpr unsigned RecordsPerFrame = 11;

    using BootInfoHandler = std::function<void(uint8_t major, uint8_t minor)>;
    using VerifyHandler = std::function<void(uint16_t device, uint16_t expected)>;

    explicit BootLoader(Module& module);
    BootLoader(const BootLoader&) = delete;
    BootLoader& operator=(const BootLoader&) = delete;

    bool LoadHexFile(const std::string& path);
    // True when a frame is ready to send.
    bool SendCommand(BootLoaderCommand command, uint16_t retries);
    // Frames raw body bytes, the command byte first.
    bool Send(const char* data, unsigned length, uint16_t retries);
    bool VerifyCrc(unsigned start, unsigned length, uint16_t crc, uint16_t retries);
    bool VerifyCrc(uint16_t retries);
    uint16_t CalculateFlashCRC();
    // The first send, or a resend once the delay has passed.
    void TransmitTask();
    // Reads and handles at most one answer; false ends the exchange.
    bool ReceiveTask();
    // True when the exchange goes on.
    bool HandleResponse();
    // The body of the first valid frame, its CRC bytes included.
    static bool GetPayload(std::vector<uint8_t>& body, const uint8_t* frame, uint16_t length);
    int WritePort(char* buffer, int length);
    void StopTxRetries();
    void GetProgress(int* done, int* total) const;

    static const char* GetName(uint8_t command);
    static bool LogCommand(std::ostream& os, bool answer, const uint8_t* body, unsigned length);
    static bool LogFrame(std::ostream& os, bool answer, const uint8_t* frame, unsigned length);

    bool IsCompleted() const { return _completed; }
    BootLoaderCommand GetLastSentCommand() const { return static_cast<BootLoaderCommand>(_lastSentCommand); }
    const uint8_t* GetFrame() const { return _txPacket; }
    unsigned GetFrameLength() const { return _txPacketLength; }

    BootInfoHandler _onBootInfo;
    VerifyHandler _onVerify;

private:
    bool Frame(const uint8_t* body, unsigned length);

    uint8_t _txPacket[MaxFrame] = {};
    unsigned _txPacketLength = 0;
    std::vector<uint8_t> _rxData;
    bool _rxFrameValid = false;
    uint8_t _lastSentCommand = 0;
    uint16_t _maxRetry = 0;
    uint16_t _retryBudget = 0;
    std::chrono::microseconds _retryDelay{0};
    std::chrono::steady_clock::time_point _lastTxTime{};
    int _txState = 0;
    bool _completed = false;
    bool _noResponse = false;
    HexManager _hexManager;
    uint16_t _expectedCrc = 0;
    bool _resetHexFilePointer = true;
    Module& _module;
};

} // namespace Oru::DevireController::Vorduc
