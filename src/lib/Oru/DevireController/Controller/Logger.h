// The framework's process-wide logger holder.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <atomic>

namespace Oru::DevireController {

// The controller's constructor stores its logger here; the device model, the
// USB transport and the programs read it. Null means logging is off.
class Logger
{
public:
    static Oru::Wy::Core::ILogger* GetInstance() { return _instance.load(std::memory_order_acquire); }
    // Not owned; null allowed.
    static void SetInstance(Oru::Wy::Core::ILogger* logger) { _instance.store(logger, std::memory_order_release); }

private:
    // Atomic: read from module threads while a new controller may store its own.
    static std::atomic<Oru::Wy::Core::ILogger*> _instance;
};

} // namespace Oru::DevireController
