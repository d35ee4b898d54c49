// Level names and their parser.
#include "Oru/Wy/Core/Logging/LoggerLevelHelper.h"


namespace Oru::Wy::Core {

namespace {
// ASCII-only, whatever the locale.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    return *a == *b;
}
} // namespace

const char* const LoggerLevelHelper::_names[8] = {"", "Trace", "Debug", "Info", "Warning", "Error", "Fatal", "NoLog"};

const char* LoggerLevelHelper::GetString(unsigned int index)
{
    return _names[index < 7 ? index : 7];
}

bool LoggerLevelHelper::TryParse(const char* text, oru::logging::ILogger::Level& level)
{
    using Level = oru::logging::ILogger::Level;
    static constexpr Level levels[] = {Level::Trace, Level::Debug, Level::Info,  Level::Warning,
                                       Level::Error, Level::Fatal, Level::NoLog};
    level = Level::Fatal;
    if (text == nullptr || *text == '\0')
        return false;
    for (unsigned int i = 0; i < 7; ++i) {
        if (EqualsIgnoringCase(text, _names[i + 1])) {
            level = levels[i];
            return true;
        }
    }
    return false;
}

} // namespace Oru::Wy::Core
