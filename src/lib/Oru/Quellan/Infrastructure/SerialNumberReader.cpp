// The board's serial number, read once from its EEPROM through i2cdump.
#include "Oru/Quellan/Infrastructure/SerialNumberReader.h"

#include "Oru/Wy/Core/SerialNumberText.h"
#include "Oru/Wy/Qt/Core/Process/IProcess.h"
#include "Oru/Wy/Qt/Core/Process/IProcessFactory.h"

#include <QStringList>

namespace Oru::Quellan::Infrastructure {

namespace {

constexpr char DefaultSerialNumber[] = "U000000";
constexpr int DumpTimeoutMs = 30000;

} // namespace

SerialNumberReader::SerialNumberReader(Oru::Wy::Qt::Core::IProcessFactory& processes, const QString& program)
    : _processes(processes), _program(program)
{
}

std::string SerialNumberReader::GetSerialNumber() const
{
    if (_serialNumber.empty())
        _serialNumber = Read(DefaultSerialNumber);
    return _serialNumber;
}

std::string SerialNumberReader::Read(const std::string& fallback) const
{
    // Bytes 0x00 to 0x06 of the device at 0x50 on bus 2, without confirmation, byte mode.
    const QStringList arguments{"-r", "0x00-0x06", "-y", "2", "0x50", "b"};
    const auto process = _processes.Create(Oru::Wy::Qt::Core::ProcessForwardOutputMode::None);
    // Neither the outcome of the wait nor the exit code matters: what was printed counts.
    static_cast<void>(process->Execute(_program, arguments, DumpTimeoutMs, std::string()));
    const std::string dump = process->ReadAllStandardOutput().toStdString();
    return Oru::Wy::Core::ExtractSerialNumber(dump, fallback);
}

} // namespace Oru::Quellan::Infrastructure
