// The simulated module connection.
#include "Oru/DevireController/Fakes/FakeCommunication.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstring>
#include <thread>
#include <utility>

namespace Oru::DevireController::Fakes {

using Communication::CommunicationError;

namespace {
// Simulates the module's side of a request and reply exchange. The constructor builds the single
// reply from the record; Write stores a request, and the next Read drops it, then either hands out
// the reply or waits for the time-out. A non-empty write must therefore be followed by a read
// before the next write. The content of a request is not examined: the first one releases the
// reply, whatever it asks for.
constexpr std::size_t MaxRequest = 64;
} // namespace

FakeCommunication::FakeCommunication(int arrivalNumber, const Tessolan::ModuleInfoTessolan& record,
                                     WaitFunction wait)
    : _deviceHandle(std::make_unique<int>(arrivalNumber)),
      _reply(BuildInformationReply(record)),
      _wait(std::move(wait))
{
    if (!_wait)
        _wait = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
}

FakeCommunication::~FakeCommunication() = default;

std::vector<uint8_t> FakeCommunication::BuildInformationReply(const Tessolan::ModuleInfoTessolan& record)
{
    std::vector<uint8_t> reply(Tessolan::Protocol::Header + sizeof(record));
    reply[0] = Tessolan::Command::CommandId::Info;
    reply[1] = 0;
    // The payload length without the header: 2 type, 1 position, 11 serial, 5 hardware and 3
    // software version bytes make 22, or 0x16.
    reply[2] = static_cast<uint8_t>(sizeof(record));
    std::memcpy(reply.data() + Tessolan::Protocol::Header, &record, sizeof(record));
    return reply;
}

void* FakeCommunication::GetHandle() const
{
    return _deviceHandle.get();
}

std::string FakeCommunication::GetName() const
{
    return _name;
}

bool FakeCommunication::IsDevice(void* device) const
{
    return device == GetHandle();
}

int FakeCommunication::Write(const void* data, std::size_t length, int /*tries*/)
{
    if (length > MaxRequest)
        return CommunicationError::Overflow;
    // An empty write stores nothing, so it does not make the next write busy, yet it does count as
    // the request that releases the reply.
    if (!_request.empty())
        return CommunicationError::Busy;
    const auto* bytes = static_cast<const uint8_t*>(data);
    _request.assign(bytes, bytes + length);
    _requestWritten = true;
    return static_cast<int>(length);
}

int FakeCommunication::Read(std::vector<uint8_t>& data, int timeoutMs, int /*tries*/)
{
    // Done on every read, also one that times out, so that the next write is accepted again.
    _request.clear();
    if (_requestWritten && !_reply.empty()) {
        data = std::move(_reply);
        // A moved-from vector has no guaranteed content; clearing it makes sure that the reply is
        // given only once.
        _reply.clear();
        return static_cast<int>(data.size());
    }
    // Nothing will ever arrive, but a caller that reads with a time-out must
    // not be answered sooner than a real module would time out.
    if (timeoutMs > 0)
        _wait(std::chrono::milliseconds(timeoutMs));
    return 0;
}

} // namespace Oru::DevireController::Fakes
