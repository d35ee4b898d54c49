// Dial reports through the value table, and the brake request's write and acknowledgement.
#include "Oru/DevireController/Tessolan/Features/Dial.h"

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/IValueFilterProvider.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packets.h"
#include "Oru/DevireController/Tessolan/Command/Replies.h"

#include <memory>
#include <utility>

namespace Oru::DevireController::Tessolan::Features {

namespace {
constexpr int TimeoutMs = 100;
constexpr int Tries = 1;

// Whether `reply` acknowledges the brake request `on`: [08][on][02][AA][55].
bool Acknowledges(const std::vector<uint8_t>& reply, bool on)
{
    return Command::ClassifyReply(Command::Brake::Command, on ? 1 : 0, reply.data(), reply.size()) ==
           Command::ReplyKind::Acknowledgement;
}
} // namespace

Dial::Dial(const IValueFilterProvider* filter) : _values([](uint8_t b) { return static_cast<int>(static_cast<int8_t>(b)); }, filter) {}

void Dial::SetFilter(const IValueFilterProvider* filter)
{
    _values.SetFilter(filter);
}

int Dial::GetFilteredValue(uint8_t movement) const
{
    return _values.Get(movement);
}

void Dial::SetValue(int8_t movement, bool brake)
{
    if (_discarding.load()) {
        if (movement != 0)
            return;
        _discarding.store(false);
    }
    if (movement == 0 && brake == _brake.load())
        return;
    if (_requestedBrake.load() && !brake) {
        // The module has not braked yet: what the dial moved now is not meant.
        if (movement != 0)
            _discarding.store(true);
        return;
    }
    const int value = GetFilteredValue(static_cast<uint8_t>(movement));
    _value.store(value);
    _brake.store(brake);
    emit changed(Oru::DevireController::Features::DialEventArgs{0, value, brake});
}

void Dial::WriteModified(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures)
{
    if (!IsDirty())
        return;
    const Command::BrakePacket request(_requestedBrake.load());
    auto reply = std::make_shared<std::vector<uint8_t>>();
    std::future<int> transaction =
        protocol.TransmitCommand(request.GetBytes(), request.GetSize(), reply, TimeoutMs, Tries);
    futures.push_back(
        std::async(std::launch::deferred, [this, transaction = std::move(transaction), reply]() mutable {
            const int result = Communication::AwaitTransaction(transaction);
            // The request is read when the reply is checked: one that changed
            // since it was sent is still waiting and must be sent again.
            const bool requested = _requestedBrake.load();
            if (result <= 0 || !Acknowledges(*reply, requested))
                return;
            _brakeDirty.store(false);
            // SetBrake stores the request before its mark: a request that
            // arrived meanwhile shows here and is marked again.
            if (_requestedBrake.load() != requested)
                _brakeDirty.store(true);
        }));
}

} // namespace Oru::DevireController::Tessolan::Features
