// Boot-loader frames and exchanges.
#include "vorduc/BootLoader.h"

#include "vorduc/Log.h"
#include "vorduc/Module.h"
#include "vorduc/Trace.h"

#include <array>
#include <cstdio>
#include <iostream>

namespace Oru::DevireController::Vorduc {

namespace {

using Command = BootLoaderCommand;

// The CRC is 16 bits wide, starts from 0 and takes each byte's high bit first; sender and receiver
// must agree on all of this.
constexpr uint16_t Polynomial = 0x1021;
constexpr std::chrono::microseconds RetryDelay{20000};
constexpr std::chrono::microseconds EraseRetryDelay{100000};
constexpr int AnswerTimeoutMs = 220;
// A frame's worst case beyond its body: SOH, EOT and two escaped CRC bytes.
constexpr unsigned FrameOverhead = 2 + 4;
// Indexed by the raw command byte, so the order must follow the command values, and the limit of 5
// tested in several methods must follow the table.
const char* const names[] = {"", "READ_BOOT_INFO", "ERASE_FLASH", "PROGRAM_FLASH", "READ_CRC", "JMP_TO_APP"};

// Entry i is the carry-less product of i and the polynomial.
constexpr std::array<uint16_t, 16> NibbleTable()
{
    std::array<uint16_t, 16> table{};
    for (unsigned i = 0; i < 16; ++i) {
        unsigned product = 0;
        for (unsigned bit = 0; bit < 4; ++bit) {
            // The highest shift gives 0x1021 << 3 = 0x8108, which still fits 16 bits, so no
            // reduction is needed. Entry 3 is 0x1021 ^ 0x2042 = 0x3063.
            if (i & (1u << bit))
                product ^= Polynomial << bit;
        }
        table[i] = static_cast<uint16_t>(product);
    }
    return table;
}

constexpr std::array<uint16_t, 16> nibbles = NibbleTable();

constexpr uint16_t NibbleStep(uint16_t crc, uint8_t byte)
{
    // High nibble first, then the low one. From 0, byte 0x10 gives 0x1021 after the first step and
    // 0x0210 ^ 0x1021 = 0x1231 after the second.
    crc = static_cast<uint16_t>(nibbles[(crc >> 12) ^ (byte >> 4)] ^ (crc << 4));
    return static_cast<uint16_t>(nibbles[(crc >> 12) ^ (byte & 0x0F)] ^ (crc << 4));
}

// tables[k][i]: the CRC from 0 of byte i followed by k zero bytes, from the nibble steps.
struct ByteTables
{
    uint16_t t[4][256];
};

constexpr ByteTables MakeByteTables()
{
    ByteTables tables{};
    for (unsigned i = 0; i < 256; ++i)
        tables.t[0][i] = NibbleStep(0, static_cast<uint8_t>(i));
    for (unsigned k = 1; k < 4; ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            const uint16_t previous = tables.t[k - 1][i];
            // Appends one zero byte to the CRC in the previous table. For i = 1, 0x1021 becomes
            // 0x2100 ^ t[0][0x10] = 0x2100 ^ 0x1231 = 0x3331.
            tables.t[k][i] = static_cast<uint16_t>((previous << 8) ^ tables.t[0][previous >> 8]);
        }
    }
    return tables;
}

constexpr ByteTables byteTables = MakeByteTables();

uint16_t Crc(const uint8_t* data, std::size_t length)
{
    const auto& t = byteTables.t;
    uint16_t crc = 0;
    std::size_t i = 0;
    // Four bytes a step: the CRC meets the first two, the others enter through their own tables.
    for (; i + 4 <= length; i += 4) {
        // The CRC is linear, so each byte's share can be looked up separately and combined by XOR.
        // The first byte has three bytes after it and uses t[3]; the fourth has none and uses
        // t[0].
        const unsigned x = crc ^ (unsigned(data[i]) << 8 | data[i + 1]);
        crc = static_cast<uint16_t>(t[3][x >> 8] ^ t[2][x & 0xFF] ^ t[1][data[i + 2]] ^ t[0][data[i + 3]]);
    }
    // The one to three bytes left over, or all of a shorter input: 7 bytes take one step of four
    // and three of these. Length 0 gives 0.
    for (; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ data[i]]);
    return crc;
}

bool Escaped(uint8_t byte)
{
    return byte == BootLoader::SOH || byte == BootLoader::EOT || byte == BootLoader::DLE;
}

// The size after escaping, one extra DLE for each special byte, so that a frame's length is known
// before anything is written.
unsigned EscapedSize(const uint8_t* bytes, unsigned length)
{
    unsigned size = length;
    for (unsigned i = 0; i < length; ++i)
        size += Escaped(bytes[i]) ? 1 : 0;
    return size;
}

// Reads past the end give 0, so a short answer needs no check at the caller.
uint8_t At(const std::vector<uint8_t>& bytes, std::size_t index)
{
    return index < bytes.size() ? bytes[index] : 0;
}

// Lowest byte first; bytes may be at most 4, as a larger count would shift a 32-bit value by its
// full width.
void PutLittleEndian(std::vector<uint8_t>& body, uint32_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        body.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

} // namespace

uint16_t CalculateCrc(const char* data, unsigned length)
{
    if (data == nullptr)
        return 0;
    return Crc(reinterpret_cast<const uint8_t*>(data), length);
}

uint16_t CalculateCrc(const uint8_t* data, uint16_t length)
{
    if (data == nullptr)
        return 0;
    return Crc(data, length);
}

// Installs default handlers that only print. Whether an exchange succeeded is decided in
// HandleResponse, not by them. The module is kept by reference and must outlive this object.
BootLoader::BootLoader(Module& module) : _module(module)
{
    _onBootInfo = [](uint8_t major, uint8_t minor) {
        if (debug)
            std::printf("Bootloader Version: %d.%d!\n", major, minor);
    };
    _onVerify = [](uint16_t device, uint16_t expected) {
        if (device != expected)
            std::printf("Verification failed PIC:0x%04x .hex:0x%04x\n", device, expected);
    };
    _rxData.reserve(256);
}

bool BootLoader::LoadHexFile(const std::string& path)
{
    return _hexManager.LoadHexFile(path);
}

bool BootLoader::Frame(const uint8_t* body, unsigned length)
{
    // The cast picks the overload with an unsigned length; the uint8_t one takes only 16 bits.
    const uint16_t crc = CalculateCrc(reinterpret_cast<const char*>(body), length);
    const uint8_t crcBytes[] = {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
    // Measured before the first write, so a body that is too long leaves the previous packet and
    // its length as they were. The CRC bytes are counted with their own escapes.
    if (2 + EscapedSize(body, length) + EscapedSize(crcBytes, 2) > MaxFrame)
        return false;
    unsigned at = 0;
    _txPacket[at++] = SOH;
    const auto put = [this, &at](uint8_t byte) {
        if (Escaped(byte))
            _txPacket[at++] = DLE;
        _txPacket[at++] = byte;
    };
    for (unsigned i = 0; i < length; ++i)
        put(body[i]);
    put(crcBytes[0]);
    put(crcBytes[1]);
    _txPacket[at++] = EOT;
    _txPacketLength = at;
    return true;
}

// Only prepares the frame and the retry counters; TransmitTask does the sending. False means there
// is nothing to send, yet _lastSentCommand is already changed by then.
bool BootLoader::SendCommand(BootLoaderCommand command, uint16_t retries)
{
    _lastSentCommand = static_cast<uint8_t>(command);
    _noResponse = false;
    _txState = 0;
    if (_lastSentCommand == 0 || _lastSentCommand > 5)
        return false;
    _completed = false;
    _maxRetry = retries;
    // _maxRetry counts down with each send, while _retryBudget keeps the full number for
    // GetProgress and for the next programming frame.
    _retryBudget = retries;
    _retryDelay = RetryDelay;

    std::vector<uint8_t> body{_lastSentCommand};
    switch (command) {
    case Command::READ_BOOT_INFO:
        break;
    case Command::ERASE_FLASH:
        _retryDelay = EraseRetryDelay;
        break;
    case Command::PROGRAM_FLASH: {
        // Set when programming starts from the first record. HandleResponse clears it to continue
        // where the last frame ended.
        if (_resetHexFilePointer && !_hexManager.ResetHexFilePointer()) {
            std::cout << "Error in resetting the file pointer.\n";
            return false;
        }
        char record[HexManager::LineCharacters];
        int bytes = _hexManager.GetNextHexRecord(record, HexManager::LineCharacters);
        // No record at all gives false, which HandleResponse takes as the end of programming.
        if (bytes <= 0)
            return false;
        // Counts both CRC bytes as escaped, because the CRC is unknown until the records are
        // chosen. An unescaped command starts at 7; a 20-byte record with two special bytes brings
        // it to 29.
        unsigned frameSize = FrameOverhead + EscapedSize(body.data(), 1);
        for (unsigned count = 0;;) {
            const auto* const data = reinterpret_cast<const uint8_t*>(record);
            const unsigned size = EscapedSize(data, static_cast<unsigned>(bytes));
            // A record that would make the frame too long waits for the next frame.
            if (count > 0 && frameSize + size > MaxFrame) {
                // Handed back so that the next frame starts with it; otherwise it would never
                // reach the device. The count > 0 test keeps a first record from being handed back
                // over and over.
                _hexManager.UnreadHexRecord();
                break;
            }
            body.insert(body.end(), data, data + bytes);
            frameSize += size;
            if (++count == RecordsPerFrame)
                break;
            bytes = _hexManager.GetNextHexRecord(record, HexManager::LineCharacters);
            if (bytes <= 0)
                break;
        }
        break;
    }
    case Command::READ_CRC: {
        unsigned start = 0;
        unsigned length = 0;
        uint16_t crc = 0;
        _hexManager.VerifyFlash(&start, &length, &crc);
        // Kept for HandleResponse, which compares it with the device's answer. The body is 1 + 4 +
        // 4 + 2 = 11 bytes.
        _expectedCrc = crc;
        PutLittleEndian(body, start, 4);
        PutLittleEndian(body, length, 4);
        PutLittleEndian(body, crc, 2);
        break;
    }
    case Command::JMP_TO_APP:
        // Sent once whatever the caller asked for, since ReceiveTask does not wait for an answer
        // to it.
        _maxRetry = 1;
        _retryBudget = 1;
        break;
    }
    return Frame(body.data(), static_cast<unsigned>(body.size()));
}

// Like SendCommand, but for a ready body whose first byte is the command. It too only prepares the
// frame, and on failure _lastSentCommand keeps its old value.
bool BootLoader::Send(const char* data, unsigned length, uint16_t retries)
{
    _noResponse = false;
    _txState = 0;
    _completed = false;
    _maxRetry = retries;
    _retryBudget = retries;
    _retryDelay = RetryDelay;
    if (data == nullptr || length == 0 || !Frame(reinterpret_cast<const uint8_t*>(data), length))
        return false;
    std::vector<uint8_t> body;
    // Decodes the new frame the way an answer is decoded, so a frame that does not survive the
    // round trip is never offered for sending.
    if (!GetPayload(body, _txPacket, static_cast<uint16_t>(_txPacketLength))) {
        std::cerr << "Error preparing command ";
        Log::LogHexArray(std::cerr, _txPacket, _txPacketLength) << '\n';
        return false;
    }
    _lastSentCommand = static_cast<uint8_t>(data[0]);
    return true;
}

bool BootLoader::VerifyCrc(unsigned start, unsigned length, uint16_t crc, uint16_t retries)
{
    _expectedCrc = crc;
    std::vector<uint8_t> body{static_cast<uint8_t>(Command::READ_CRC)};
    PutLittleEndian(body, start, 4);
    PutLittleEndian(body, length, 4);
    PutLittleEndian(body, crc, 2);
    return Send(reinterpret_cast<const char*>(body.data()), static_cast<unsigned>(body.size()), retries);
}

// Takes start, length and CRC from the loaded hex file, then prepares the same request as the
// overload above.
bool BootLoader::VerifyCrc(uint16_t retries)
{
    unsigned start = 0;
    unsigned length = 0;
    uint16_t crc = 0;
    _hexManager.VerifyFlash(&start, &length, &crc);
    return VerifyCrc(start, length, crc, retries);
}

uint16_t BootLoader::CalculateFlashCRC()
{
    unsigned start = 0;
    unsigned length = 0;
    uint16_t crc = 0;
    _hexManager.VerifyFlash(&start, &length, &crc);
    return crc;
}

// One step of sending, meant to be called in turn with ReceiveTask; it does not wait itself. State
// 0 sends the prepared frame, state 1 repeats it after _retryDelay. Three retries mean three sends
// in all, the first included.
void BootLoader::TransmitTask()
{
    using Clock = std::chrono::steady_clock;
    if (_txState == 0) {
        // A command without sends, or whose sends an answer ended, waits for nothing.
        if (_maxRetry == 0) {
            _noResponse = true;
            return;
        }
        const int written = WritePort(reinterpret_cast<char*>(_txPacket), static_cast<int>(_txPacketLength));
        // SendData gives the bytes of its last transfer: the frame's last piece when all went out.
        const unsigned lastPiece = (_txPacketLength - 1) % Module::ReportSize + 1;
        if (_lastSentCommand == static_cast<uint8_t>(Command::JMP_TO_APP) && written == static_cast<int>(lastPiece))
            _completed = true;
        --_maxRetry;
        _txState = 1;
        _lastTxTime = Clock::now();
        return;
    }
    // Only a flag: ReceiveTask still reads once more before it gives up on the answer.
    if (_maxRetry == 0) {
        _noResponse = true;
        return;
    }
    if (Clock::now() - _lastTxTime > _retryDelay) {
        if (debug)
            std::cerr << "retry\n";
        _lastTxTime = Clock::now();
        WritePort(reinterpret_cast<char*>(_txPacket), static_cast<int>(_txPacketLength));
        --_maxRetry;
    }
}

// True means the exchange goes on, false that it is over; whether it succeeded is in _completed.
// One call reads at most one report.
bool BootLoader::ReceiveTask()
{
    if (_lastSentCommand == static_cast<uint8_t>(Command::JMP_TO_APP))
        return false;
    std::vector<uint8_t> report;
    const int size = _module.ReadData(report, AnswerTimeoutMs, 1, false);
    if (size > 0)
        _rxFrameValid = GetPayload(_rxData, report.data(), static_cast<uint16_t>(size));
    if (!_rxFrameValid) {
        if (_noResponse) {
            _module.LogId(std::cerr) << " BootLoader:Error No response from device!\n";
            return false;
        }
        return true;
    }
    // Must come before HandleResponse, which may prepare the next programming frame: stopping
    // afterwards would wipe that frame's retry count and it would not be sent.
    StopTxRetries();
    _rxFrameValid = false;
    return HandleResponse();
}

bool BootLoader::HandleResponse()
{
    if (_rxData.empty())
        return true;
    if (_rxData[0] != _lastSentCommand) {
        if (_lastSentCommand == 0)
            return true;
        // An answer to another command: this exchange will not get its own.
        _module.LogId(std::cerr) << " BootLoader:Error No response from device!\n";
        return false;
    }
    switch (static_cast<Command>(_lastSentCommand)) {
    case Command::READ_BOOT_INFO:
        if (_onBootInfo)
            _onBootInfo(At(_rxData, 1), At(_rxData, 2));
        _completed = true;
        return false;
    case Command::ERASE_FLASH:
        _completed = true;
        return false;
    case Command::PROGRAM_FLASH:
        // The next frame goes on from the current record with a full set of retries. The flag is
        // set again on both paths, so a later PROGRAM_FLASH starts at the first record. True
        // leaves the new frame to TransmitTask.
        _resetHexFilePointer = false;
        if (SendCommand(Command::PROGRAM_FLASH, _retryBudget)) {
            _resetHexFilePointer = true;
            return true;
        }
        _resetHexFilePointer = true;
        std::cout << "Programming completed\n";
        _completed = true;
        return false;
    case Command::READ_CRC: {
        // Low byte first: 0x34 0x12 reads as 0x1234.
        const auto crc = static_cast<uint16_t>(At(_rxData, 1) + At(_rxData, 2) * 0x100);
        if (_onVerify)
            _onVerify(crc, _expectedCrc);
        // A mismatch also ends the exchange, but leaves it not completed.
        _completed = crc == _expectedCrc;
        return false;
    }
    default:
        break;
    }
    if (_lastSentCommand <= 5)
        std::cout << "Unknown answer!\n";
    return false;
}

// The reverse of Frame, with one difference: on success the body still ends with its two CRC
// bytes, and LogCommand relies on that. Anything after a valid EOT is ignored. On failure the body
// may hold partial data.
bool BootLoader::GetPayload(std::vector<uint8_t>& body, const uint8_t* frame, uint16_t length)
{
    // The smallest frame is 5 bytes: SOH, one body byte, two CRC bytes and EOT.
    if (frame == nullptr || length <= 4 || frame[0] != SOH)
        return false;
    body.clear();
    body.reserve(length - 4u);
    bool escape = false;
    for (uint16_t i = 0; i < length; ++i) {
        const uint8_t byte = frame[i];
        // The byte after a DLE is data whatever its value, so an escaped SOH or EOT neither
        // restarts nor ends the frame.
        if (escape) {
            escape = false;
            body.push_back(byte);
            continue;
        }
        switch (byte) {
        case DLE:
            escape = true;
            break;
        case SOH:
            body.clear();
            break;
        case EOT: {
            if (body.size() < 2)
                return false;
            const std::size_t n = body.size() - 2;
            const auto crc = static_cast<uint16_t>(body[n] | body[n + 1] << 8);
            // On a mismatch the scan goes on, so a later SOH in the same data can still start a
            // good frame.
            if (crc == CalculateCrc(reinterpret_cast<const char*>(body.data()), static_cast<unsigned>(n)))
                return true;
            break;
        }
        default:
            body.push_back(byte);
            break;
        }
    }
    return false;
}

int BootLoader::WritePort(char* buffer, int length)
{
    return _module.SendData(reinterpret_cast<const uint8_t*>(buffer), static_cast<unsigned>(length), 1, false);
}

// With no sends left and state 0, TransmitTask sends nothing until SendCommand or Send sets the
// counters again.
void BootLoader::StopTxRetries()
{
    _txState = 0;
    _maxRetry = 0;
    _noResponse = false;
}

// Leaves both values untouched when no command was sent or a pointer is null, so the caller should
// initialize them. Programming counts hex file lines, other commands the sends used: a budget of 3
// with 1 left gives 2 of 3. An answer makes it 3 of 3, as StopTxRetries clears the rest.
void BootLoader::GetProgress(int* done, int* total) const
{
    if (_lastSentCommand == 0 || done == nullptr || total == nullptr)
        return;
    if (_lastSentCommand == static_cast<uint8_t>(Command::PROGRAM_FLASH)) {
        *done = static_cast<int>(_hexManager.GetCurrentLine());
        *total = static_cast<int>(_hexManager.GetTotalLines());
        return;
    }
    *done = _retryBudget - _maxRetry;
    *total = _retryBudget;
}

const char* BootLoader::GetName(uint8_t command)
{
    return command <= 5 ? names[command] : "unknown";
}

bool BootLoader::LogCommand(std::ostream& os, bool, const uint8_t* body, unsigned length)
{
    // Three bytes are the least GetPayload's result can hold for a command: the command itself and
    // the frame's CRC.
    if (body == nullptr || length < 3 || body[0] == 0 || body[0] > 5)
        return false;
    const unsigned crc = body[length - 2] | body[length - 1] << 8;
    os << GetName(body[0]) << " crc 0x" << Hex(crc);
    if (body[0] == static_cast<uint8_t>(Command::PROGRAM_FLASH)) {
        os << ' ' << length << " bytes";
    } else if (body[0] == static_cast<uint8_t>(Command::READ_CRC) && length >= 11) {
        const auto read = [body](unsigned at) {
            return uint32_t(body[at]) | uint32_t(body[at + 1]) << 8 | uint32_t(body[at + 2]) << 16 |
                   uint32_t(body[at + 3]) << 24;
        };
        os << "0x" << Hex(body[9] | body[10] << 8) << " at " << Hex(read(1)) << ' ' << read(5) << " bytes";
    }
    os << '\n';
    return true;
}

bool BootLoader::LogFrame(std::ostream& os, bool answer, const uint8_t* frame, unsigned length)
{
    std::vector<uint8_t> body;
    // The length is checked before it is narrowed to 16 bits; 0x10005 would otherwise pass as 5.
    if (length > 0xFFFF || !GetPayload(body, frame, static_cast<uint16_t>(length)))
        return false;
    return LogCommand(os, answer, body.data(), static_cast<unsigned>(body.size()));
}

} // namespace Oru::DevireController::Vorduc
