// Reading Intel-hex firmware files.
#include "vorduc/HexManager.h"

#include "vorduc/BootLoader.h"
#include "vorduc/RegularFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

namespace Oru::DevireController::Vorduc {

namespace {

// Checks an Intel-hex file on loading and then hands out its records as bytes. LoadHexFile refuses
// malformed lines and leaves the stream at its end, so ResetHexFilePointer must come before the
// first GetNextHexRecord. VerifyFlash rewinds and reads the records itself to build the program
// image in memory and compute its start, length and CRC. These methods share one stream and its
// position, so calling VerifyFlash inside a record loop loses the caller's place.
constexpr uint8_t DataRecord = 0;
constexpr uint8_t SegmentRecord = 2;
constexpr uint8_t LinearRecord = 4;
constexpr uint32_t TopBit = 0x80000000;
// The chunks in which LoadHexFile counts lines.
constexpr int CountingChunk = 255;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The running bases of extended address records.
struct Bases
{
    uint32_t linear = 0;
    uint32_t segment = 0;

    // The record's data address; false for a record that is not data.
    bool Apply(const uint8_t* record, uint64_t& address)
    {
        const uint8_t type = record[3];
        if (type == LinearRecord) {
            // The two bytes are the upper half of the address: 0x1D00 gives 0x1D000000. Each kind
            // of base clears the other, so they never add up.
            linear = uint32_t(record[4]) << 24 | uint32_t(record[5]) << 16;
            segment = 0;
        } else if (type == SegmentRecord) {
            segment = (uint32_t(record[4]) << 8 | record[5]) * 16u;
            linear = 0;
        } else if (type != DataRecord) {
            linear = 0;
            segment = 0;
        }
        if (type != DataRecord)
            return false;
        // With linear base 0x1D000000 and record offset 0x9000 the result is 0x9D009000: setting
        // the top bit makes addresses written with and without it equal. Sixty-four bits let
        // callers add a record's length without wrapping.
        address = (uint64_t(linear) + segment + (uint32_t(record[1]) << 8 | record[2])) | TopBit;
        return true;
    }
};

} // namespace

bool HexManager::LoadHexFile(const std::string& path)
{
    _file.reset();
    _totalLines = 0;
    _currentLine = 0;
    _lastRecordAt = -1;
    std::string cause;
    const int fd = OpenRegularFile(path.c_str(), cause);
    if (fd >= 0) {
        _file.reset(fdopen(fd, "r"));
        if (!_file) {
            // The text is taken before close, which may change errno. The descriptor must be
            // closed here because no stream took it over.
            cause = std::strerror(errno);
            close(fd);
        }
    }
    if (!_file) {
        std::cerr << path << ": " << cause << '\n';
        return false;
    }

    // Dropping the stream makes the other methods treat a refused file as not loaded.
    const auto refuse = [this, &path](unsigned line, const std::string& why) {
        std::cerr << path << " line " << line << ": " << why << '\n';
        _file.reset();
        return false;
    };
    char text[LineCharacters];
    uint8_t record[LineCharacters / 2 + 1];
    Bases bases;
    unsigned line = 0;
    unsigned records = 0;
    unsigned blankLine = 0;
    while (std::fgets(text, sizeof text, _file.get()) != nullptr) {
        ++line;
        const std::size_t size = std::strlen(text);
        // fgets leaves out the newline when the buffer is full; only the last line of the file may
        // lack one.
        if ((size == 0 || text[size - 1] != '\n') && !std::feof(_file.get()))
            return refuse(line, "longer than " + std::to_string(LineCharacters - 2) + " characters");
        std::size_t end = size;
        while (end > 0 && IsLineEnd(text[end - 1]))
            --end;
        if (end == 0) {
            // The reader takes a blank line for the end of the file.
            if (blankLine == 0)
                blankLine = line;
            continue;
        }
        if (text[0] != ':')
            return refuse(line, "no colon at its start");
        // Blank lines at the end of the file are accepted. The message names the first blank line,
        // not the record after it.
        if (blankLine != 0)
            return refuse(blankLine, "a blank line before further records");
        if ((end - 1) % 2 != 0)
            return refuse(line, "an odd number of hexadecimal digits");
        for (std::size_t i = 1; i < end; ++i) {
            if (Digit(text[i]) < 0)
                return refuse(line, std::string("a character that is no hexadecimal digit: '") + text[i] + "'");
        }
        // The count covers length, two address bytes, type, data and checksum. A line of 43
        // characters gives 21 bytes, which fits a length byte of 16.
        const uint16_t count = ConvertAsciiToHex(text + 1, record);
        if (count < 5 || record[0] + 5u != count)
            return refuse(line, "a record length that does not match its " + std::to_string(count) + " bytes");
        // Apply reads record[4] and record[5], and with less data the latter could be left over
        // from an earlier line.
        if ((record[3] == SegmentRecord || record[3] == LinearRecord) && record[0] < 2)
            return refuse(line, "an address record without its two address bytes");
        uint64_t address = 0;
        // Data above ImageLimit is let through here and skipped by VerifyFlash; below that limit
        // it has to lie wholly inside the image.
        if (bases.Apply(record, address) && address <= ImageLimit &&
            (address < ImageBase || address + record[0] > uint64_t(ImageBase) + ImageSize)) {
            char where[32];
            std::snprintf(where, sizeof where, "0x%llX", static_cast<unsigned long long>(address));
            return refuse(line, std::string("data at ") + where + " outside the program image");
        }
        ++records;
    }
    if (std::ferror(_file.get()))
        return refuse(line + 1, "cannot be read");
    if (records == 0) {
        std::cerr << path << ": no records in the file\n";
        _file.reset();
        return false;
    }

    // Lines counted as chunks read, the read that meets the end included.
    std::rewind(_file.get());
    char chunk[CountingChunk];
    for (;;) {
        // Three short lines give a total of 4, and a line longer than 254 characters counts more
        // than once.
        ++_totalLines;
        if (std::fgets(chunk, sizeof chunk, _file.get()) == nullptr)
            break;
    }
    return true;
}

bool HexManager::ResetHexFilePointer()
{
    if (!_file)
        return false;
    std::rewind(_file.get());
    _currentLine = 0;
    _lastRecordAt = -1;
    return true;
}

int HexManager::GetNextHexRecord(char* record, unsigned maxCharacters)
{
    if (!_file || record == nullptr || maxCharacters < 2)
        return 0;
    // Noted before the read so that UnreadHexRecord can seek back to the start of this line.
    const long at = std::ftell(_file.get());
    std::vector<char> line(maxCharacters);
    // A blank line, the end of the file and a line without a colon all return 0, so callers cannot
    // tell them apart.
    if (std::fgets(line.data(), static_cast<int>(maxCharacters), _file.get()) == nullptr || line[0] != ':')
        return 0;
    _lastRecordAt = at;
    ++_currentLine;
    return ConvertAsciiToHex(line.data() + 1, record);
}

bool HexManager::UnreadHexRecord()
{
    if (!_file || _lastRecordAt < 0 || std::fseek(_file.get(), _lastRecordAt, SEEK_SET) != 0)
        return false;
    // Only one record can be taken back; a second call fails until another has been read.
    _lastRecordAt = -1;
    --_currentLine;
    return true;
}

uint16_t HexManager::ConvertAsciiToHex(void* ascii, void* bytes)
{
    const char* text = static_cast<const char*>(ascii);
    auto* out = static_cast<uint8_t*>(bytes);
    uint16_t count = 0;
    for (;; text += 2) {
        const char high = text[0];
        if (high == '\0' || IsLineEnd(high))
            break;
        const char low = text[1];
        if (low == '\0' || IsLineEnd(low))
            break;
        // A character that is no digit counts as 0, so "1G" becomes 0x10. LoadHexFile therefore
        // tests the digits itself before converting.
        out[count++] = static_cast<uint8_t>(std::max(Digit(high), 0) << 4 | std::max(Digit(low), 0));
    }
    return count;
}

void HexManager::VerifyFlash(unsigned* start, unsigned* length, uint16_t* crc)
{
    *start = 0;
    *length = 0;
    *crc = 0;
    // Without a loaded file the three results stay 0. The pointers are written without a check and
    // must not be null.
    if (!ResetHexFilePointer())
        return;
    // A few bytes beyond the image: the length is not rounded to whole words at its end.
    std::vector<uint8_t> image(ImageSize + 4, 0xFF);
    uint64_t lowest = 0xFFFFFFFF;
    uint64_t highestEnd = 0;
    Bases bases;
    char record[LineCharacters];
    for (;;) {
        const int count = GetNextHexRecord(record, LineCharacters);
        if (count <= 0)
            break;
        const auto* const bytes = reinterpret_cast<const uint8_t*>(record);
        if (count < 5 || bytes[0] + 5 > count)
            continue;
        uint64_t address = 0;
        if (!bases.Apply(bytes, address) || address > ImageLimit)
            continue;
        const unsigned n = bytes[0];
        if (address < ImageBase || address + n > uint64_t(ImageBase) + ImageSize)
            continue;
        highestEnd = std::max(highestEnd, address + n);
        lowest = std::min(lowest, address);
        // Bytes no record covers keep the 0xFF fill and enter the CRC as such. Where records
        // overlap, the later one wins.
        std::memcpy(image.data() + (address - ImageBase), bytes + 4, n);
    }
    if (highestEnd == 0)
        return;
    // Rounds the start down to a multiple of 4, so 0x9D001236 becomes 0x9D001234.
    const uint64_t first = lowest & ~uint64_t(3);
    const uint64_t size = (highestEnd - first) + (highestEnd & 3);
    *start = static_cast<unsigned>(first);
    *length = static_cast<unsigned>(size);
    *crc = CalculateCrc(reinterpret_cast<const char*>(image.data() + (first - ImageBase)),
                        static_cast<unsigned>(size));
}

} // namespace Oru::DevireController::Vorduc
