// The simple program: one thread per module processes input, the main loop writes the key LEDs, until SIGINT.
#include "Simple/MainLoop.h"
#include "Simple/SimpleModuleSetup.h"

#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"

#include <signal.h>

#include <exception>
#include <functional>
#include <memory>

namespace {

// Written only by the signal handler.
volatile sig_atomic_t stop = 0;

void interrupt(int /*signal*/)
{
    stop = 1;
}

} // namespace

int main()
{
    using Oru::DevireController::Sample::SimpleModuleSetup;
    signal(SIGINT, interrupt);
    Oru::Wy::Core::ILogger* const logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr("main");
    // Lives until the setup object is gone.
    const SimpleModuleSetup::InputCallback onInput = &Oru::DevireController::Sample::InputEvent;
    std::unique_ptr<SimpleModuleSetup> setup;
    try {
        setup = std::make_unique<SimpleModuleSetup>(logger, onInput);
        setup->Start();
        Oru::DevireController::Sample::RunMainLoop(*setup, [] { return stop != 0; });
        setup.reset();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        setup.reset();
        if (logger)
            Oru::Wy::Core::ExceptionLogger::LogStack(*logger, failure, __FILE__, __LINE__);
    }
    return 0;
}
