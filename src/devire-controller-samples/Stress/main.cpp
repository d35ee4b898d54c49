// The stress program: keeps every connected module busy from two threads until SIGINT.
#include "Stress/Stress.h"

#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include <signal.h>

#include <ctime>
#include <exception>
#include <memory>

namespace {

// Written only by the signal handler.
volatile sig_atomic_t stop = 0;

void interrupt(int /*signal*/)
{
    stop = 1;
}

// A stop is seen within 50 ms; SIGINT on this thread ends the sleep at once.
void WaitForStop()
{
    while (stop == 0) {
        timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

int main()
{
    signal(SIGINT, interrupt);
    Oru::Wy::Core::ILogger* const logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
    std::unique_ptr<Oru::DevireController::Sample::Stress> stress;
    try {
        stress = std::make_unique<Oru::DevireController::Sample::Stress>(logger);
        stress->Start();
        WaitForStop();
        stress.reset();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        stress.reset();
        if (logger)
            Oru::Wy::Core::ExceptionLogger::LogStack(*logger, failure, __FILE__, __LINE__);
    }
    return 0;
}
