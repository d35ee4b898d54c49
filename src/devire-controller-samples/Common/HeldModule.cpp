// The held module under its lock.
#include "Common/HeldModule.h"

#include "Oru/DevireController/Module.h"

namespace Oru::DevireController::Sample {

using Oru::Wy::Core::MutexLock;

void HeldModule::Hold(std::shared_ptr<Module> module)
{
    // The lock covers the swap of pointers, so a concurrent Get returns the earlier module or the
    // new one.
    MutexLock lock(_mutex);
    _module = std::move(module);
}

bool HeldModule::Release(const Module& module)
{
    // Declared outside the locked block so that, if this was the last share, the module is
    // destroyed only after the mutex is released.
    std::shared_ptr<Module> released;
    {
        MutexLock lock(_mutex);
        // Modules are compared by address, so an empty holder matches nothing and a late removal
        // leaves a newer module in place.
        if (_module.get() != &module)
            return false;
        released.swap(_module);
    }
    return true;
}

bool HeldModule::IsHeld() const
{
    MutexLock lock(_mutex);
    return _module != nullptr;
}

std::shared_ptr<Module> HeldModule::Get() const
{
    MutexLock lock(_mutex);
    return _module;
}

} // namespace Oru::DevireController::Sample
