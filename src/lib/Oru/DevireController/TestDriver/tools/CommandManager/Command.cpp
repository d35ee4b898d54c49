// The texts of a command in the logs and in its ticket event, and the event's stamp.
#include "Oru/DevireController/TestDriver/tools/CommandManager/Command.h"

#include <cstdio>
#include <ctime>

namespace Oru::DevireController {

std::ostream& Command::Print(std::ostream& out) const
{
    return out << "ticket " << ticket << " key " << value["inputKey"].asString();
}

std::ostream& Command::PrintJson(std::ostream& out, int result) const
{
    return out << "\"ticket\": " << ticket << ",\n\"value\": " << result << ",\n\"param\": " << value.toStyledString();
}

std::string FormatStamp(std::chrono::system_clock::time_point moment)
{
    using namespace std::chrono;
    // The seconds and the milliseconds come from the same reading, and the
    // date and the time of day from the same local time.
    const auto sinceEpoch = duration_cast<milliseconds>(moment.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = sinceEpoch - duration_cast<milliseconds>(seconds);
    if (millis.count() < 0) {
        seconds -= std::chrono::seconds(1);
        millis += std::chrono::seconds(1);
    }
    const std::time_t time = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02d,%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis.count()));
    return text;
}

} // namespace Oru::DevireController
