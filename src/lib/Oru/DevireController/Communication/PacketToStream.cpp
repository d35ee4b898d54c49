// Text lines for the packets of one module connection.
#include "Oru/DevireController/Communication/PacketToStream.h"

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Replies.h"
#include "Oru/DevireController/Tessolan/ModuleStateTessolan.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/Log.h"

#include <algorithm>
#include <utility>

namespace Oru::DevireController::Communication {

namespace {

using Flags = PacketLoggerFlags;

constexpr bool Has(Flags flags, Flags flag)
{
    return HasAny(flags, flag);
}

// The notification bytes compared for a change: keys, lever, dial and brake.
constexpr std::size_t StateBegin = 4;
// Exclusive end: the comparison covers bytes 4 to 38, which includes the dial byte at 37.
constexpr std::size_t StateEnd = 39;
constexpr std::size_t DialByte = 37;

// [cmd][sub][02][AA][55]
bool IsAcknowledgement(const std::vector<uint8_t>& data, int result)
{
    // The length is tested first, so a shorter reply is never indexed. A longer reply that starts
    // with this pattern also counts, whatever follows the fifth byte.
    return result >= 5 && data[2] == 2 && data[3] == 0xAA && data[4] == 0x55;
}

} // namespace

PacketToStream::PacketToStream(std::ostream* stream, std::unique_ptr<ICommunication> communication,
                               PacketLoggerFlags flags, Now now)
    : _stream(stream), _communication(std::move(communication)), _flags(flags), _now(std::move(now))
{
    PRECONDITION(_stream);
    PRECONDITION(_communication);
}

PacketToStream::~PacketToStream() = default;

void* PacketToStream::GetHandle() const
{
    return _communication->GetHandle();
}

std::string PacketToStream::GetName() const
{
    return _communication->GetName();
}

bool PacketToStream::IsDevice(void* device) const
{
    return _communication->IsDevice(device);
}

// The packet's own lines reach the stream before the transfer starts, so they are there even if
// the wrapped Write throws. Failure and duration lines can only follow it.
int PacketToStream::Write(const void* data, std::size_t length, int tries)
{
    // Loaded once, so that a SetFlags from another thread cannot change the choice of lines
    // halfway through a packet.
    const Flags flags = GetFlags();
    // Elapsed, Data, Handle and Name only add to other lines: set alone they trace nothing here,
    // and _lastWrite is not updated either.
    if (_stream->fail() || !HasAny(flags, WriteTracing))
        return _communication->Write(data, length, tries);

    // Whatever an operation that threw left behind belongs to no packet.
    _line.str({});
    const bool shown = LogProtocol(flags, data, length);
    // `shown` is false only when Protocol is on and the command has no text; the raw bytes then
    // stand in for it, even without Write. With Write and Protocol both set, a command with text
    // gets both lines.
    if (Has(flags, Flags::Write) || !shown) {
        LogId(flags) << "Writing " << length << " bytes";
        if (HasAny(flags, Flags::Data | Flags::Protocol)) {
            _line << ':';
            if (data != nullptr)
                Oru::Wy::Core::Log::HexByteArray(_line, data, length, " ", 0);
        }
        EndLine();
    }
    // Taken after the lines above were written, so their output time is not counted. Read measures
    // its command time from this same stamp.
    if (Has(flags, Flags::Elapsed))
        _lastWrite = _now();

    const int result = _communication->Write(data, length, tries);

    if (result < 0 && Has(flags, Flags::Fatal)) {
        LogId(flags) << CommunicationError::ToString(result);
        EndLine();
    }
    if (Has(flags, Flags::Elapsed)) {
        LogId(flags) << "Write duration:";
        LogElapsedCommand();
        EndLine();
    }
    return result;
}

int PacketToStream::Read(std::vector<uint8_t>& data, int timeoutMs, int tries)
{
    const Flags flags = GetFlags();
    if (_stream->fail() || !HasAny(flags, ReadTracing))
        return _communication->Read(data, timeoutMs, tries);

    _line.str({});
    const int result = _communication->Read(data, timeoutMs, tries);

    if (result < 0) {
        // A timeout answers to its own flag alone: with Fatal but not Timeout it leaves no line,
        // while the caller still gets the code.
        if (result == CommunicationError::Timeout ? Has(flags, Flags::Timeout) : Has(flags, Flags::Fatal)) {
            LogId(flags) << "READ " << CommunicationError::ToString(result);
            EndLine();
        }
        return result;
    }

    // A result of 0 delivered nothing: the buffer still holds what the caller
    // left in it, which must not be shown as if it had been read again.
    if (result > 0 && Tessolan::Command::IsNotification(data.data(), data.size())) {
        // The time since the previous notification stays in _line and so precedes the prefix of
        // the line below. The stamp moves on for repeated notifications too.
        if (Has(flags, Flags::Elapsed)) {
            LogElapsedNotification();
            _lastNotification = _now();
        }
        if (Has(flags, Flags::AllNotifications)) {
            LogId(flags) << "NOTIF: ";
            Oru::Wy::Core::Log::HexByteArray(_line, data.data(), data.size(), " ", 0);
            EndLine();
        } else if (Has(flags, Flags::NewNotifications)) {
            // A non-zero dial byte is never a repeat. Dial values 1, 1, 0, 0 with all else equal
            // give three lines: the second 1 is shown for being non-zero, the first 0 for
            // differing from the stored 1, and the last 0 is dropped. Before anything was shown,
            // the comparison is against zeros.
            const bool repeated = std::equal(data.begin() + StateBegin, data.begin() + StateEnd,
                                             _lastNotificationShown.begin() + StateBegin) &&
                                  data[DialByte] == 0;
            if (!repeated) {
                std::copy_n(data.begin(), _lastNotificationShown.size(), _lastNotificationShown.begin());
                Tessolan::ModuleStateTessolan state{};
                Tessolan::ModuleStateTessolan::TryRead(data.data(), data.size(), state);
                LogId(flags);
                state.Log(_line);
                EndLine();
            }
        }
        // Writes an elapsed time left without a line of its own, as after a repeated notification;
        // after EndLine there is nothing left to write.
        Flush();
        return result;
    }

    if (HasAny(flags, Flags::Read | Flags::Elapsed)) {
        // Ties the byte count to the buffer before the buffer is indexed and dumped. A result of 0
        // is exempt, because the buffer may still hold older bytes; it is logged with a length of
        // 0.
        if (result > 0)
            PRECONDITION(result == static_cast<int>(data.size()));
        const char* word = "READ ";
        int shownLength = result;
        bool shown = Has(flags, Flags::Data);
        // Protocol shows the bytes even without Data and cuts an acknowledgement to its meaningful
        // part: with Read also set, a 64-byte one is logged as "ACK 5 bytes:" and five bytes,
        // while the caller still gets 64.
        if (Has(flags, Flags::Protocol)) {
            shown = true;
            if (IsAcknowledgement(data, result)) {
                word = "ACK ";
                shownLength = 5;
            }
        }
        LogId(flags) << word;
        if (Has(flags, Flags::Elapsed))
            LogElapsedCommand();
        if (Has(flags, Flags::Read))
            _line << shownLength << " bytes";
        if (shown) {
            _line << ':';
            Oru::Wy::Core::Log::HexByteArray(_line, data.data(), static_cast<std::size_t>(shownLength), " ", 0);
        }
        EndLine();
    }
    return result;
}

std::ostream& PacketToStream::LogId(PacketLoggerFlags flags)
{
    if (Has(flags, Flags::Handle))
        _line << _communication->GetHandle() << ' ';
    if (Has(flags, Flags::Name))
        _line << _communication->GetName() << ' ';
    return _line;
}

bool PacketToStream::LogProtocol(PacketLoggerFlags flags, const void* data, std::size_t length)
{
    // True here means that no raw fallback is needed, not that a line was written.
    if (data == nullptr || length == 0 || !Has(flags, Flags::Protocol))
        return true;
    const uint8_t command = static_cast<const uint8_t*>(data)[0];
    if (!Tessolan::Command::HasText(command))
        return false;
    LogId(flags);
    Tessolan::Command::LogText(_line, data, length);
    EndLine();
    return true;
}

std::ostream& PacketToStream::LogElapsed(TimePoint since)
{
    // The cast drops fractions: 1.9 ms is logged as 1ms.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(_now() - since);
    return _line << elapsed.count() << "ms ";
}

void PacketToStream::EndLine()
{
    _line << '\n';
    Flush();
}

void PacketToStream::Flush()
{
    const std::string text = _line.str();
    if (text.empty())
        return;
    // A failed write leaves its mark in the stream's state, which Write and Read test first; from
    // then on packets pass through untraced.
    _stream->write(text.data(), static_cast<std::streamsize>(text.size()));
    _stream->flush();
    _line.str({});
}

} // namespace Oru::DevireController::Communication
