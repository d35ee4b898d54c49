// A connection decorator that sends the trace of each packet to a logger as one message.
#pragma once

#include "Oru/DevireController/Communication/PacketToStream.h"
#include "Oru/DevireController/ILogger.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <memory>
#include <sstream>

namespace Oru::DevireController::Communication {

// The lines of one packet (for example a "Writing" line, an error line and a
// duration line) stay together in one message: at Error when the operation
// failed, else at the configured level, and only when the logger admits it.
class PacketLogger : public PacketToStream
{
public:
    // `logger` is not owned and must outlive the decorator; `level` is the
    // level of a successful packet's text.
    PacketLogger(std::unique_ptr<ICommunication> communication, Oru::Wy::Core::ILogger* logger,
                 PacketLoggerFlags flags, int level, Now now = &std::chrono::steady_clock::now);

    int Write(const void* data, std::size_t length, int tries) override;
    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override;

protected:
    // Sends the collected text, without its final newline, and empties it; returns `result`.
    int Log(int result);

private:
    // The base's trace stream: collects the text of one packet.
    std::ostringstream _text;
    Oru::Wy::Core::ILogger* const _logger;
    const int _level;
};

} // namespace Oru::DevireController::Communication
