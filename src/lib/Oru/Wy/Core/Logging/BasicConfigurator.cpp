// Level names, format words and the properties of the console-only configuration.
#include "Oru/Wy/Core/Logging/BasicConfigurator.h"

#include "Oru/Wy/Core/Logging/LoggerLevelHelper.h"

#include <QString>

namespace {

// Ignoring case as Qt does, whatever the process's C locale.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    return QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

} // namespace

// ParseLevel and LevelName rely on the positions: entry i stands for level i * 10, so WARN at
// index 4 is 40.
const char* const BasicConfigurator::logLevelUpperCaseString[8] = {"",     "TRACE", "DEBUG", "INFO",
                                                                   "WARN", "ERROR", "FATAL", "OFF"};

// The level is padded to five characters, so that the names after WARN and ERROR line up, as in
// "12:30:05,123 WARN  net - text".
const char* const BasicConfigurator::_defaultPattern = "%D{%H:%M:%S,%q} %-5p %c - %m%n";
const char* const BasicConfigurator::_fullPattern = "%D{%H:%M:%S,%q} %-5p %c - %m [%F(%L) - %t]%n";
const char* const BasicConfigurator::_lightPattern = "%-5p %c - %m%n";
const char* const BasicConfigurator::_messagePattern = "%m%n";

BasicConfigurator::BasicConfigurator(oru::logging::ILogger::Level level, const char* format)
    : log4cplus::PropertyConfigurator(std::string())
{
    // The value is the level followed by the appender names, for example "DEBUG, STDOUT". STDOUT
    // must match the name in the appender keys below.
    properties.setProperty("rootLogger", std::string(LevelName(level)) + ", STDOUT");
    properties.setProperty("appender.STDOUT", "log4cplus::ConsoleAppender");
    // Flushing after each record keeps the last lines before a crash from staying in the stream's
    // buffer.
    properties.setProperty("appender.STDOUT.ImmediateFlush", "true");
    properties.setProperty("appender.STDOUT.layout", "log4cplus::PatternLayout");
    properties.setProperty("appender.STDOUT.layout.ConversionPattern", Pattern(format));
}

oru::logging::ILogger::Level BasicConfigurator::ParseLevel(const char* text)
{
    if (text == nullptr || *text == '\0')
        return oru::logging::ILogger::Fatal;
    // Both spellings of one index before the next index.
    for (unsigned int index = 1; index < 8; ++index) {
        // The two tables cover different spellings of a level. "off" matches at index 7 and gives
        // 70.
        if (EqualsIgnoringCase(text, Oru::Wy::Core::LoggerLevelHelper::GetString(index)) ||
            EqualsIgnoringCase(text, logLevelUpperCaseString[index]))
            return static_cast<oru::logging::ILogger::Level>(index * 10);
    }
    return oru::logging::ILogger::Fatal;
}

const char* BasicConfigurator::LevelName(oru::logging::ILogger::Level level)
{
    // The division drops the last digit, so 45 becomes 4 and yields WARN. -10 becomes -1 and must
    // be caught before it indexes the table, while 100 becomes 10 and is held to 7, OFF.
    const int index = static_cast<int>(level) / 10;
    // Below Trace there is no level name; log4cplus then keeps the root's level.
    if (index < 0)
        return logLevelUpperCaseString[0];
    return logLevelUpperCaseString[index < 7 ? index : 7];
}

std::string BasicConfigurator::Pattern(const char* format)
{
    // The null test has to come first, since the later ones read the text.
    if (format == nullptr || *format == '\0' || EqualsIgnoringCase(format, "default"))
        return _defaultPattern;
    if (EqualsIgnoringCase(format, "full"))
        return _fullPattern;
    if (EqualsIgnoringCase(format, "light"))
        return _lightPattern;
    if (EqualsIgnoringCase(format, "msg") || EqualsIgnoringCase(format, "message"))
        return _messagePattern;
    // Any other text is taken as a pattern, even a mistyped word: "ful" would print those three
    // letters for each record, without a line end.
    return format;
}
