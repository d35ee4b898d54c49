// The Intel-hex firmware file: its records for the download, its program range and CRC for verification.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Oru::DevireController::Vorduc {

// A record line is a colon and the record bytes in hexadecimal: length n,
// address high and low byte, type, n data bytes, checksum (n + 5 bytes).
class HexManager
{
public:
    // The program image of a file: 5 MiB of 0xFF from this address.
    static constexpr uint32_t ImageBase = 0x9D000000;
    static constexpr uint32_t ImageSize = 0x500000;
    // Data above this address (boot flash, configuration words) is not in the image.
    static constexpr uint32_t ImageLimit = 0x9FBFFFFF;
    // The characters of one line that the readers take, its line end included.
    static constexpr unsigned LineCharacters = 1019;

    // Checks every record of the file (the reasons for a refusal go to the error
    // stream, naming the line) and counts its lines; false when the file cannot
    // be opened (one line naming the file and the cause: a FIFO or a device is
    // "not a regular file") or is refused. The file stays open at its end.
    bool LoadHexFile(const std::string& path);
    // False without an open file.
    bool ResetHexFilePointer();
    // The bytes of the next record in record; 0 at the end of the file or at a
    // line that cannot be read or does not start with a colon.
    int GetNextHexRecord(char* record, unsigned maxCharacters);
    // Steps back before the record read last, so that the next call reads it again.
    bool UnreadHexRecord();
    // Pairs of hexadecimal digits up to a line end or the end of the text.
    static uint16_t ConvertAsciiToHex(void* ascii, void* bytes);
    // The range of the file's data in the image (start a multiple of 4) and the
    // frame CRC of the image over it; 0, 0 and 0 for a file without such data.
    void VerifyFlash(unsigned* start, unsigned* length, uint16_t* crc);

    unsigned GetTotalLines() const { return _totalLines; }
    unsigned GetCurrentLine() const { return _currentLine; }

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, FileCloser> _file;
    unsigned _totalLines = 0;
    unsigned _currentLine = 0;
    long _lastRecordAt = -1;
};

} // namespace Oru::DevireController::Vorduc
