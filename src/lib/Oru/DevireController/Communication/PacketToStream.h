// A connection decorator that writes a text line per traced packet to a stream.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/Communication/PacketLoggerFlags.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Oru::DevireController::Communication {

// Passes every Write and Read to the wrapped connection unchanged and
// returns its result; the flags choose which lines are written. Write and
// Read run on the module's transaction thread, one at a time; the flags may
// be replaced from any thread and hold from the next operation on. Each line
// reaches the stream in one call, so decorators may share a stream.
class PacketToStream : public ICommunication
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    // `stream` is not owned and must outlive the decorator; `now` gives the
    // times of the Elapsed lines (the steady clock unless a test sets one).
    PacketToStream(std::ostream* stream, std::unique_ptr<ICommunication> communication, PacketLoggerFlags flags,
                   Now now = &std::chrono::steady_clock::now);
    ~PacketToStream() override;

    void* GetHandle() const override;
    std::string GetName() const override;
    bool IsDevice(void* device) const override;
    int Write(const void* data, std::size_t length, int tries) override;
    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override;

    PacketLoggerFlags GetFlags() const { return _flags.load(); }
    void SetFlags(PacketLoggerFlags flags) { _flags.store(flags); }

protected:
    // The flags for which Write and Read trace anything.
    static constexpr PacketLoggerFlags WriteTracing = PacketLoggerFlags::Write | PacketLoggerFlags::Protocol |
                                                      PacketLoggerFlags::Warning | PacketLoggerFlags::Fatal;
    static constexpr PacketLoggerFlags ReadTracing =
        PacketLoggerFlags::Read | PacketLoggerFlags::Timeout | PacketLoggerFlags::NewNotifications |
        PacketLoggerFlags::AllNotifications | PacketLoggerFlags::Warning | PacketLoggerFlags::Fatal;

    // The functions below add to the line being composed, which reaches the
    // stream at its end of line.

    // The prefix: with Handle the wrapped handle and a blank, with Name its name and a blank.
    std::ostream& LogId(PacketLoggerFlags flags);
    // With Protocol, the readable text of a written packet as a line; false
    // for a command that has none (nothing written then), true otherwise.
    bool LogProtocol(PacketLoggerFlags flags, const void* data, std::size_t length);
    // Whole milliseconds from `since` to now, and "ms ".
    std::ostream& LogElapsed(TimePoint since);
    std::ostream& LogElapsedCommand() { return LogElapsed(_lastWrite); }
    std::ostream& LogElapsedNotification() { return LogElapsed(_lastNotification); }

private:
    // Ends the line being composed: newline, one write, flush.
    void EndLine();
    // Writes what is composed without ending the line.
    void Flush();

    std::ostream* const _stream;
    const std::unique_ptr<ICommunication> _communication;
    // Atomic: a program's thread may replace the flags while the dispatcher's traffic reads them.
    std::atomic<PacketLoggerFlags> _flags;
    const Now _now;
    TimePoint _lastWrite{};
    TimePoint _lastNotification{};
    std::array<uint8_t, 64> _lastNotificationShown{};
    // The line being composed, reused for every line.
    std::ostringstream _line;
};

} // namespace Oru::DevireController::Communication
