// The panel's serial number and motherboard revision from the board's EEPROM, through i2cdump.
#pragma once

#include <string>

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

// Each text is read once per reader and cached. Main thread only; a read blocks it while
// i2cdump runs, up to 30 s.
class SerialNumberReader
{
public:
    static constexpr const char* DefaultDumpProgram = "i2cdump";

    // `processes` runs `dumpProgram` (a path, or a name looked up in PATH) and must outlive
    // the reader.
    explicit SerialNumberReader(Oru::Wy::Qt::Core::IProcessFactory& processes,
                                std::string dumpProgram = DefaultDumpProgram);

    // The serial number, "U000000" when the dump gives none.
    std::string GetDevireSerialNumber() const;
    // Bytes 0 to 6 of the EEPROM: the dump's text from its last capital U, without
    // trailing white space; `defaultValue` when the dump holds no U (also when i2cdump is
    // missing, fails or outlives its wait).
    std::string ReadDevireSerialNumber(const std::string& defaultValue) const;

    // The motherboard revision, "00" when the dump prints nothing.
    std::string GetMotherboardRevisionNumber() const;
    // Bytes 7 and 8: the dump's whole output, or `defaultValue` when it is empty.
    std::string ReadMotherboardRevisionNumber(const std::string& defaultValue) const;

private:
    // What the dump of the byte range printed, up to a first zero byte; empty when it did not run.
    std::string Dump(const char* range) const;

    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    const std::string _dumpProgram;
    mutable std::string _devireSerialNumber;
    mutable std::string _motherboardRevisionNumber;
};
