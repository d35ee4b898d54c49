// OLED flash sectors: erase, CRC, block reads and writes.
#include "vorduc/Flash.h"

#include "vorduc/Crc.h"
#include "vorduc/Log.h"
#include "vorduc/Module.h"
#include "vorduc/PrintErrorCode.h"
#include "vorduc/Trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iomanip>
#include <iostream>

namespace Oru::DevireController::Vorduc {

namespace {

// Turns sector erases, CRC queries and block transfers into requests that begin with 5 and an
// operation byte, sends them through the Module and checks the answers. The ranged Read and Write
// split their size into blocks and call back after each one; VerifyData is built on Read,
// VerifyCrc on GetCrc. Several methods share the answer buffer _answer, which LentBuffer lends to
// one call at a time.
constexpr uint32_t Forever = 0xFFFFFFFF;
constexpr unsigned PauseUs = 100;
constexpr unsigned ReadBlockSize = 60;
constexpr unsigned WriteBlockSize = 55;
// Seven header bytes and 57 data bytes make a request of 64 bytes.
constexpr unsigned SingleWriteSize = 57;
constexpr int CrcPasses = 10;
// The order is that of the operation byte, 0 to 3, which GetSubCommandName uses as the index.
const char* const names[] = {"Write", "Erase", "Verify", "Read"};

uint8_t Low(unsigned value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

uint8_t High(unsigned value)
{
    return static_cast<uint8_t>((value >> 8) & 0xFF);
}

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The data bytes an answer really carries: its length byte, within the answer.
unsigned DataCount(const std::vector<uint8_t>& answer)
{
    if (answer.size() < 3)
        return 0;
    // An answer of 10 bytes that claims 60 counts as 7, so reading from index 3 on stays within
    // the buffer.
    return std::min<unsigned>(answer[2], static_cast<unsigned>(answer.size() - 3));
}

// Lends an object's answer buffer to one call and takes it back at the call's end; a call made
// from inside another's block callback finds the buffer lent and starts with an empty one.
class LentBuffer
{
public:
    explicit LentBuffer(std::vector<uint8_t>& owner) : buffer(std::move(owner)), _owner(owner) {}
    // This also runs on early returns and exceptions. When calls are nested, the outer one ends
    // last and its buffer is the one kept.
    ~LentBuffer() { _owner = std::move(buffer); }
    LentBuffer(const LentBuffer&) = delete;
    LentBuffer& operator=(const LentBuffer&) = delete;

    std::vector<uint8_t> buffer;

private:
    std::vector<uint8_t>& _owner;
};

} // namespace

// Only a positive result means that the erase was acknowledged. Zero or negative results of the
// exchange are passed on, and an answer other than the expected five bytes gives 0.
int Flash::Erase(uint16_t sector, uint8_t count)
{
    const uint8_t request[] = {5, 1, 3, Low(sector), High(sector), count};
    std::vector<uint8_t> reply;
    const int result = _module.SendAndLogAck(request, sizeof request, reply, Forever, PauseUs);
    if (result <= 0)
        return result;
    const uint8_t ack[] = {5, 1, 2, 0xAA, 0x55};
    return reply.size() >= 5 && std::memcmp(reply.data(), ack, 5) == 0 ? result : 0;
}

// Sends the query, then looks at up to ten answers until one names the requested sector. Every
// failure returns 0, which a caller cannot tell from a CRC of 0.
uint16_t Flash::GetCrc(uint16_t sector)
{
    const uint8_t request[] = {5, 2, 2, Low(sector), High(sector)};
    if (_module.SendData(request, sizeof request, 2, true) < 0)
        return 0;
    LentBuffer lent(_answer);
    std::vector<uint8_t>& reply = lent.buffer;
    for (int pass = 0; pass < CrcPasses; ++pass) {
        reply.clear();
        const int result = _module.ReadData(reply, 1000, 1, true);
        // A missing answer is only waited for again, without a new request; the first miss is not
        // logged.
        if (result <= 0) {
            if (pass > 0)
                _module.LogId(std::cout) << " sector: " << sector << " ReadAck failed " << result << " bytes, retry "
                                         << pass << '/' << CrcPasses << '\n';
            continue;
        }
        if (result <= 2)
            return 0;
        // A notification can arrive ahead of the answer. It is skipped but still uses up a pass.
        if (reply[0] == Module::Notification) {
            _module.LogId(std::cout) << " KeyNotification \n";
            continue;
        }
        if (reply.size() < 5 || reply[0] != 5 || reply[1] != 2)
            return 0;
        // A full answer has four bytes after its length byte, sector and CRC. One with only two
        // holds no CRC, so the query is sent again.
        if (reply[2] == 2) {
            const std::ios_base::fmtflags flags = std::cout.flags();
            _module.LogId(std::cout) << "  " << std::hex << unsigned(reply[3]) << '\n';
            std::cout.flags(flags);
            if (_module.SendData(request, sizeof request, 2, true) < 0)
                return 0;
            continue;
        }
        // The echoed sector guards against taking another query's answer: sector 300 must come
        // back as 0x2C, 0x01. On a mismatch the query is repeated.
        if ((reply[3] | reply[4] << 8) == sector)
            return reply.size() < 7 ? 0 : static_cast<uint16_t>(reply[5] | reply[6] << 8);
        if (_module.SendData(request, sizeof request, 2, true) < 0)
            return 0;
    }
    return 0;
}

// Returns the size of the whole answer with its three header bytes, so 3 means no data. Anything
// shorter becomes -1.
int Flash::ReadBlock(uint16_t sector, uint16_t offset, std::vector<uint8_t>& reply, uint8_t count)
{
    const uint8_t request[] = {5, 3, 5, Low(sector), High(sector), Low(offset), High(offset), count};
    if (debug)
        _module.LogId(std::cout) << " ReadBlock(" << std::setw(3) << sector << ':' << offset << ", " << unsigned(count)
                                 << ")\n";
    const long long start = debug ? NowMs() : 0;
    reply.clear();
    const int result = _module.SendAndLogAck(request, sizeof request, reply, 35, 25000);
    if (result < 0 && result != -7)
        PrintErrorCode(result);
    if (result <= 0 || reply.size() < 3)
        return -1;
    if (debug) {
        _module.LogId(std::cout) << " ReadBlock " << std::setw(3) << sector << ':' << offset << '=';
        Vorduc::Log::LogHexArray(std::cout, reply.data(), reply.size()) << '\n';
        _module.LogId(std::cout) << ' ' << result << " bytes received in " << NowMs() - start << "ms " << sector
                                 << ':' << offset << '\n';
    }
    return static_cast<int>(reply.size());
}

std::vector<uint8_t> Flash::ReadBlock(uint16_t sector, uint16_t offset, uint8_t count)
{
    std::vector<uint8_t> reply;
    if (ReadBlock(sector, offset, reply, count) <= 3)
        return {};
    // Bytes beyond the requested count are dropped.
    const unsigned n = std::min<unsigned>(DataCount(reply), count);
    std::vector<uint8_t> data(reply.begin() + 3, reply.begin() + 3 + n);
    if (debug) {
        _module.LogId(std::cout) << " ReadBlock " << std::setw(3) << sector << ':' << offset << '=';
        Vorduc::Log::LogHexArray(std::cout, data.data(), data.size());
    }
    return data;
}

// Returns the bytes received, or -1 when the callback stops the read. A failed block ends it with
// the count so far, so only a result equal to size means a complete read.
int Flash::Read(uint16_t sector, uint16_t offset, uint32_t size,
                const std::function<bool(uint16_t, const std::vector<uint8_t>&)>& onBlock)
{
    _module.StartReader(0xFFFF);
    _module.ReadPending();
    if (size == 0)
        return 0;
    LentBuffer lent(_answer);
    std::vector<uint8_t>& answer = lent.buffer;
    uint16_t position = offset;
    int received = 0;
    // A size of 130 is asked for as 60, 60 and 10 bytes.
    for (uint32_t i = 0; i < size; i += ReadBlockSize) {
        const uint8_t count = static_cast<uint8_t>(std::min<uint32_t>(size - i, ReadBlockSize));
        if (ReadBlock(sector, position, answer, count) < 3)
            return received;
        if (!onBlock(position, answer))
            return -1;
        const uint8_t k = answer[2];
        received += k;
        // The next request continues behind the bytes the answer claims. The number of requests
        // stays fixed, so a short answer leaves the total below size.
        position = static_cast<uint16_t>(position + k);
    }
    return received;
}

int Flash::Read(std::vector<uint8_t>& out, int position, uint16_t sector, uint16_t offset, uint32_t size)
{
    const std::size_t end = static_cast<std::size_t>(position) + size;
    // The buffer only grows, with zeros, and what lies outside the target range is kept. The
    // position must not be negative.
    if (out.size() < end)
        out.resize(end, 0);
    return Read(sector, offset, size, [&](uint16_t blockOffset, const std::vector<uint8_t>& answer) {
        // The 16-bit difference survives a wrap of the offset: from 0xFFF0, the second block at
        // 0x002C still lands 60 bytes in.
        const std::size_t at = static_cast<std::size_t>(position) + static_cast<uint16_t>(blockOffset - offset);
        if (at < out.size())
            std::memcpy(out.data() + at, answer.data() + 3, std::min<std::size_t>(DataCount(answer), out.size() - at));
        return true;
    });
}

bool Flash::VerifyData(uint16_t sector, const void* expected, uint32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(expected);
    const int result = Read(sector, 0, size, [&](uint16_t blockOffset, const std::vector<uint8_t>& answer) {
        const unsigned k = DataCount(answer);
        for (unsigned j = 0; j < k; ++j) {
            const uint32_t at = blockOffset + j;
            // The bound is tested first, so an answer longer than expected counts as a difference
            // and is not compared past the end of the expected bytes.
            if (at >= size || answer[3 + j] != bytes[at]) {
                std::cout << "<> offset " << at << " is " << unsigned(answer[3 + j])
                          << " expected=" << (at < size ? unsigned(bytes[at]) : 0u) << '\n';
                return false;
            }
        }
        return true;
    });
    // A difference makes Read return -1 and a lost block leaves it short; both fail here.
    return result == static_cast<int>(size);
}

bool Flash::VerifyCrc(uint16_t first, const std::vector<uint16_t>& crcs)
{
    // Entry i belongs to sector first + i. The first mismatch ends the check, and an empty list
    // passes.
    for (std::size_t i = 0; i < crcs.size(); ++i)
        if (GetCrc(static_cast<uint16_t>(first + i)) != crcs[i])
            return false;
    return true;
}

bool Flash::VerifyCrc(uint16_t first, const std::vector<uint8_t>& data)
{
    // 5000 bytes give two CRCs, checked against first and the sector after it.
    return VerifyCrc(first, GetSectorCrc(data, 4096));
}

int Flash::WriteBlock(uint16_t sector, uint16_t offset, const void* data, uint8_t count)
{
    LentBuffer lent(_answer);
    return WriteBlock(sector, offset, data, count, lent.buffer);
}

// Writes at most 57 bytes and returns how many were acknowledged, so a count of 60 gives 57. An
// answer without the acknowledgement gives 0.
int Flash::WriteBlock(uint16_t sector, uint16_t offset, const void* data, uint8_t count, std::vector<uint8_t>& reply)
{
    const unsigned n = std::min<unsigned>(count, SingleWriteSize);
    // The length byte also counts the four sector and offset bytes: 55 data bytes give 59.
    uint8_t request[Module::ReportSize] = {5, 0, static_cast<uint8_t>(n + 4), Low(sector), High(sector), Low(offset),
                                           High(offset)};
    std::memcpy(request + 7, data, n);
    if (debug) {
        _module.LogId(std::cout) << " WriteBlock " << std::setw(3) << sector << ':' << offset << '=';
        Vorduc::Log::LogHexArray(std::cout, request, n) << '\n';
    }
    reply.clear();
    const int result = _module.SendAndLogAck(request, n + 7, reply, 0, PauseUs);
    if (result < 1) {
        if (result != -7)
            PrintErrorCode(result);
        return result;
    }
    if (reply.size() >= 5 && reply[2] == 2 && reply[3] == 0xAA && reply[4] == 0x55)
        return static_cast<int>(n);
    std::cout << "Flash::Write " << sector << ':' << offset;
    Vorduc::Log::LogAck(std::cout, reply.data(), reply.size()) << '\n';
    return 0;
}

int Flash::Write(uint16_t sector, uint16_t offset, const void* data, uint32_t size,
                 const std::function<bool(uint16_t)>& progress)
{
    if (debug)
        _module.LogId(std::cout) << "Write(" << std::setw(3) << sector << ' ' << size << " bytes)\n";
    if (size == 0)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    LentBuffer lent(_answer);
    int total = 0;
    // 120 bytes go out as 55, 55 and 10. The step must not exceed WriteBlock's limit of 57, or the
    // bytes cut off there would be skipped.
    for (uint32_t i = 0;; i += WriteBlockSize) {
        const uint16_t at = static_cast<uint16_t>(offset + i);
        const int written = WriteBlock(sector, at, bytes + i,
                                       static_cast<uint8_t>(std::min<uint32_t>(size - i, WriteBlockSize)), lent.buffer);
        // The total tells how much was acknowledged before the failure.
        if (written < 1)
            return total;
        total += written;
        // The callback gets the offset of a block already written, so stopping here does not undo
        // that block.
        if (progress && !progress(at))
            return -1;
        if (i + WriteBlockSize >= size)
            break;
    }
    return total;
}

int Flash::ReadAck(int timeout)
{
    return _module.ReadAck(timeout);
}

// Fits Write's progress parameter and never stops the write.
bool Flash::NullProgess(uint16_t)
{
    return true;
}

const char* Flash::GetSubCommandName(uint8_t subCommand)
{
    return subCommand < 4 ? names[subCommand] : "";
}

// Returns false, with nothing printed, unless the first byte is 5. The packet comes without a
// length, so the caller must supply the bytes its operation needs, up to index 7 for a read
// request.
bool Flash::Log(std::ostream& os, bool answer, const uint8_t* packet)
{
    if (packet[0] != 5)
        return false;
    const uint8_t sub = packet[1];
    os << "Flash::" << GetSubCommandName(sub);
    if (answer) {
        if (sub == 3)
            os << ' ' << unsigned(packet[2]) << " bytes";
        return true;
    }
    os << '(' << (packet[3] | packet[4] << 8);
    // Taking off the four sector and offset bytes leaves the data count, as in
    // "Flash::Write(3:110, 55)" for a length byte of 59.
    if (sub == 0)
        os << ':' << (packet[5] | packet[6] << 8) << ", " << int(packet[2]) - 4;
    else if (sub == 3)
        os << ':' << (packet[5] | packet[6] << 8) << ", " << unsigned(packet[7]);
    else if (sub == 1)
        os << ", " << unsigned(packet[5]);
    os << ')';
    return true;
}

} // namespace Oru::DevireController::Vorduc
