// Level names and their parser.
#include "Oru/Wy/Core/Logging/LoggerLevelHelper.h"

#include "Oru/Wy/Core/AsciiCompare.h"

namespace Oru::Wy::Core {

const char* const LoggerLevelHelper::_names[8] = {"", "Trace", "Debug", "Info", "Warning", "Error", "Fatal", "NoLog"};

const char* LoggerLevelHelper::GetString(unsigned int index)
{
    // Warning is 40, so index 4 gives "Warning"; NoLog is 100, so index 10 is clamped to 7.
    return _names[index < 7 ? index : 7];
}

bool LoggerLevelHelper::TryParse(const char* text, oru::logging::ILogger::Level& level)
{
    using Level = oru::logging::ILogger::Level;
    // Must stay in the order of _names, shifted by one because _names[0] is empty: "error" matches
    // _names[5] at i = 4, and levels[4] is Error.
    static constexpr Level levels[] = {Level::Trace, Level::Debug, Level::Info,  Level::Warning,
                                       Level::Error, Level::Fatal, Level::NoLog};
    // Set first so that both failing exits leave it.
    level = Level::Fatal;
    if (text == nullptr || *text == '\0')
        return false;
    for (unsigned int i = 0; i < 7; ++i) {
        if (EqualsIgnoreCase(text, _names[i + 1])) {
            level = levels[i];
            return true;
        }
    }
    return false;
}

} // namespace Oru::Wy::Core
