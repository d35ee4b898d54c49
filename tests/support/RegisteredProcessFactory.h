// A real process factory whose registry keeps each child until its end, as the programs' own does.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Threading/PendingTaskFactory.h"
#include "Oru/Wy/Core/Threading/PendingTasks.h"
#include "Oru/Wy/Core/Threading/TimerFactory.h"
#include "Oru/Wy/Qt/Core/Process/ProcessFactory.h"

namespace Oru::Testing {

namespace Detail {

// Built before the factory that keeps a reference to it, and destroyed after it.
struct ProcessRegistry
{
    explicit ProcessRegistry(Oru::Wy::Core::ILoggerFactory& loggers)
        : taskFactory{timers, loggers}, tasks{taskFactory, loggers}
    {
    }

    Oru::Wy::Core::TimerFactory timers;
    Oru::Wy::Core::PendingTaskFactory taskFactory;
    Oru::Wy::Core::PendingTasks tasks;
};

} // namespace Detail

// `loggers` must outlive the factory.
class RegisteredProcessFactory : private Detail::ProcessRegistry, public Oru::Wy::Qt::Core::ProcessFactory
{
public:
    explicit RegisteredProcessFactory(Oru::Wy::Core::ILoggerFactory& loggers)
        : ProcessRegistry(loggers), ProcessFactory(tasks, loggers)
    {
    }
};

} // namespace Oru::Testing
