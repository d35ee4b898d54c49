// The panel's serial number and motherboard revision from the board's EEPROM, through i2cdump.
#include "Sources/SerialNumberReader.h"

#include "Oru/Wy/Core/SerialNumberText.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace {

// Runs the dump program on a byte range of the EEPROM and turns what it prints into two cached
// texts. Each getter calls its Read method while its cache is empty, and both Read methods go
// through Dump, which waits at most this many milliseconds. The first calls of the two getters can
// therefore block for one wait each.
constexpr int DumpWaitMs = 30000;

} // namespace

SerialNumberReader::SerialNumberReader(Oru::Wy::Qt::Core::IProcessFactory& processes, std::string dumpProgram)
    : _processes(processes), _dumpProgram(std::move(dumpProgram))
{
}

std::string SerialNumberReader::GetDevireSerialNumber() const
{
    // Empty means not read yet. The default is cached as well: after a failed dump "U000000" stays
    // for the reader's life and the EEPROM is not asked again.
    if (_devireSerialNumber.empty())
        _devireSerialNumber = ReadDevireSerialNumber("U000000");
    return _devireSerialNumber;
}

std::string SerialNumberReader::ReadDevireSerialNumber(const std::string& defaultValue) const
{
    return Oru::Wy::Core::ExtractSerialNumber(Dump("0x00-0x06"), defaultValue);
}

std::string SerialNumberReader::GetMotherboardRevisionNumber() const
{
    if (_motherboardRevisionNumber.empty())
        _motherboardRevisionNumber = ReadMotherboardRevisionNumber("00");
    return _motherboardRevisionNumber;
}

std::string SerialNumberReader::ReadMotherboardRevisionNumber(const std::string& defaultValue) const
{
    std::string output = Dump("0x07-0x08");
    return output.empty() ? defaultValue : output;
}

std::string SerialNumberReader::Dump(const char* range) const
{
    // Device 0x50 on I2C bus 2, byte mode, without confirmation.
    const QStringList arguments{QStringLiteral("-r"), QString::fromLatin1(range), QStringLiteral("-y"),
                                QStringLiteral("2"), QStringLiteral("0x50"), QStringLiteral("b")};
    const auto process = _processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None);
    const int result = process->Execute(QString::fromStdString(_dumpProgram), arguments, DumpWaitMs, std::string());
    // What a dump that failed or ran too long printed still counts.
    std::string output = result == -2 ? std::string() : process->ReadAllStandardOutput().toUtf8().toStdString();
    // Stopping comes after the output has been read, so the text of a dump that ran too long is
    // already taken.
    if (process->IsRunning())
        process->Stop();
    return output;
}
