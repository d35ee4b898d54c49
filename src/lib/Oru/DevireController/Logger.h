// The framework's process-wide logger holder.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <atomic>

namespace Oru::DevireController {

// The controller's constructor stores its logger here and its destructor
// clears it again; the device model, the USB transport and the programs
// read it. Null means logging is off. It lives beside the module so that
// every layer of the framework may reach it.
class Logger
{
public:
    // Threads: any.
    static Oru::Wy::Core::ILogger* GetInstance() { return _instance.load(std::memory_order_acquire); }
    // Not owned; null allowed.
    // Threads: any.
    static void SetInstance(Oru::Wy::Core::ILogger* logger) { _instance.store(logger, std::memory_order_release); }
    // Clears the holder when it still holds `owner`, so that a logger that
    // goes away is never left behind; another one stored since stays.
    // Threads: any.
    static void ResetInstance(Oru::Wy::Core::ILogger* owner)
    {
        _instance.compare_exchange_strong(owner, nullptr, std::memory_order_acq_rel);
    }

private:
    // Atomic: read from module threads while a new controller may store its own.
    static std::atomic<Oru::Wy::Core::ILogger*> _instance;
};

} // namespace Oru::DevireController
