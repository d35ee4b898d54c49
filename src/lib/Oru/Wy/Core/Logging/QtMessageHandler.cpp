// Qt message types to levels and categories to logger names.
#include "Oru/Wy/Core/Logging/QtMessageHandler.h"

#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include <cstdlib>
#include <string>

namespace Oru::Wy::Core {

namespace {

using Level = oru::logging::ILogger::Level;

// Qt's categories "qt.*" become "Qt.*", children of "Qt" in log4cplus's dotted
// hierarchy, so that one "Qt" entry of a configuration governs all of them.
std::string LoggerName(const char* category)
{
    if (category == nullptr || *category == '\0')
        return std::string();
    std::string name(category);
    if (name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name == "Default" ? "Qt" : name;
}

Level ToLevel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return Level::Debug;
    case QtInfoMsg:
        return Level::Info;
    case QtWarningMsg:
        return Level::Warning;
    case QtCriticalMsg:
        return Level::Error;
    case QtFatalMsg:
        return Level::Fatal;
    }
    return Level::Error;
}

} // namespace

void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The back end tests the level: Qt has already built the text.
    oru::logging::ILogger* logger = oru::logging::LoggingManager::GetLoggerPtr(LoggerName(context.category));
    if (logger != nullptr)
        logger->Log(ToLevel(type), message.toStdString(), context.file, static_cast<unsigned int>(context.line));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace Oru::Wy::Core
