// One log message per traced packet.
#include "Oru/DevireController/Communication/PacketLogger.h"

#include <string>
#include <utility>

namespace Oru::DevireController::Communication {

namespace {
constexpr int ErrorLevel = oru::logging::ILogger::Error;
} // namespace

PacketLogger::PacketLogger(std::unique_ptr<ICommunication> communication, Oru::Wy::Core::ILogger* logger,
                           PacketLoggerFlags flags, int level, Now now)
    // The stream is constructed after the base, which only keeps its address until the first packet.
    : PacketToStream(&_text, std::move(communication), flags, std::move(now)), _logger(logger), _level(level)
{
}

int PacketLogger::Write(const void* data, std::size_t length, int tries)
{
    if (!HasAny(GetFlags(), WriteTracing))
        return PacketToStream::Write(data, length, tries);
    // The text of an operation that threw belongs to no packet.
    _text.str({});
    return Log(PacketToStream::Write(data, length, tries));
}

int PacketLogger::Read(std::vector<uint8_t>& data, int timeoutMs, int tries)
{
    if (!HasAny(GetFlags(), ReadTracing))
        return PacketToStream::Read(data, timeoutMs, tries);
    _text.str({});
    return Log(PacketToStream::Read(data, timeoutMs, tries));
}

int PacketLogger::Log(int result)
{
    const std::string text = _text.str();
    if (text.empty())
        return result;
    const int level = result < 0 ? ErrorLevel : _level;
    if (Admits(_logger, level))
        _logger->Log(static_cast<oru::logging::ILogger::Level>(level), text.substr(0, text.size() - 1), __FILE__,
                     __LINE__);
    _text.str({});
    return result;
}

} // namespace Oru::DevireController::Communication
