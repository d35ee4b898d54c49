// Acknowledgements of the commands written through a wrapped connection.
#include "Oru/DevireController/Fakes/AcknowledgingCommunication.h"

#include "Oru/Wy/Core/Exception.h"

namespace Oru::DevireController::Fakes {

namespace {

// Answers commands in place of the wrapped connection: Write turns a command into a pending
// report, and the next Read hands that report out once. Whatever leaves no report pending is
// passed on. Handle, name and device match also come from the wrapped connection, so wrapping does
// not change how a device is identified.
constexpr uint8_t InformationCommand = 4;
constexpr std::size_t ReportSize = 64;

} // namespace

AcknowledgingCommunication::AcknowledgingCommunication(std::unique_ptr<Communication::ICommunication> inner)
    : _inner(std::move(inner))
{
    PRECONDITION(_inner);
}

void* AcknowledgingCommunication::GetHandle() const
{
    return _inner->GetHandle();
}

std::string AcknowledgingCommunication::GetName() const
{
    return _inner->GetName();
}

bool AcknowledgingCommunication::IsDevice(void* device) const
{
    return _inner->IsDevice(device);
}

int AcknowledgingCommunication::Write(const void* data, std::size_t length, int tries)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The length is tested first so that bytes[0] is not read from an empty write; a single byte
    // has no sub-command to echo.
    if (length < 2 || length > ReportSize || bytes[0] == InformationCommand)
        return _inner->Write(data, length, tries);
    // Replaces a report not yet read: after two writes in a row only the second is acknowledged.
    _acknowledgement.assign(ReportSize, 0);
    _acknowledgement[0] = bytes[0];
    _acknowledgement[1] = bytes[1];
    _acknowledgement[2] = 0x02;
    _acknowledgement[3] = 0xAA;
    _acknowledgement[4] = 0x55;
    return static_cast<int>(length);
}

int AcknowledgingCommunication::Read(std::vector<uint8_t>& data, int timeoutMs, int tries)
{
    if (_acknowledgement.empty())
        return _inner->Read(data, timeoutMs, tries);
    data.swap(_acknowledgement);
    // The swap left the caller's old bytes here; uncleared, they would be returned as the next
    // acknowledgement.
    _acknowledgement.clear();
    return static_cast<int>(data.size());
}

void AcknowledgingCommunication::Wrap(std::unique_ptr<Communication::ICommunication>& communication)
{
    communication = std::make_unique<AcknowledgingCommunication>(std::move(communication));
}

} // namespace Oru::DevireController::Fakes
