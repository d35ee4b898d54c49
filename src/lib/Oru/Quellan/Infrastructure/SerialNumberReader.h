// The board's serial number, read once from its EEPROM through i2cdump.
#pragma once

#include <QString>

#include <string>

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
}

namespace Oru::Quellan::Infrastructure {

// Runs on the caller's thread and blocks it while i2cdump runs (up to 30 s).
class SerialNumberReader
{
public:
    // `processes` must outlive the reader. Nothing runs yet.
    explicit SerialNumberReader(Oru::Wy::Qt::Core::IProcessFactory& processes, const QString& program = "i2cdump");

    // The cached number; the first call reads it, with "U000000" when the board gives none.
    std::string GetSerialNumber() const;
    // Runs the dump once: the text from its last capital U, trailing white space trimmed,
    // or `fallback` when the dump cannot run or holds no capital U.
    std::string Read(const std::string& fallback) const;

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    const QString _program;
    mutable std::string _serialNumber;
};

} // namespace Oru::Quellan::Infrastructure
