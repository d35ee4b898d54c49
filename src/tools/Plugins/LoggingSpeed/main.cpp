// logspeed: measures how many log messages per second the panel's storages take.
#include "LoggingSpeed/LoggingTest.h"

#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include <log4cplus/initializer.h>

#include <memory>

int main(int argc, char** argv)
{
    const log4cplus::Initializer initializer;
    // The log4cplus back end, so that the front-end tests measure its appenders.
    oru::logging::LoggingManager::SetFactory(
        std::make_unique<oru::logging::impl_log4cplus::Log4CPlusLoggerFactory>());
    Oru::Tools::LoggingSpeed::LoggingTest test(argc, argv, 10, false);
    test.Execute();
    return 0;
}
