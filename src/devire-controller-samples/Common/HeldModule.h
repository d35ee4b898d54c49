// The one module a program holds: set and released by the module callbacks while the main loop tests it.
#pragma once

#include "Oru/Wy/Core/System/Mutex.h"

#include <memory>

namespace Oru::DevireController {
class Module;
}

namespace Oru::DevireController::Sample {

// Later modules are announced and removed on a waiter thread, while the main
// loop asks whether one is held.
class HeldModule
{
public:
    // Holds `module` in place of the one held before.
    // Threads: main, dispatcher.
    void Hold(std::shared_ptr<Module> module);
    // Forgets `module` when it is the one held; false otherwise.
    // Threads: main, dispatcher.
    bool Release(const Module& module);
    // Threads: any.
    bool IsHeld() const;
    // The module held; null when none is.
    // Threads: any.
    std::shared_ptr<Module> Get() const;

private:
    mutable Oru::Wy::Core::Mutex _mutex;
    std::shared_ptr<Module> _module ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController::Sample
