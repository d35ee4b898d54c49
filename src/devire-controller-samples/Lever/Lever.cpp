// The lever sample's hooks: the lever module held and its positions logged.
#include "Lever/Lever.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <iostream>

namespace Oru::DevireController::Sample {

using Features::LeverEventArgs;
using Features::LeverFeature;

LeverApplication::LeverApplication(int argc, char** argv)
    : Application(argc, argv, "Lever", true, true, "")
{
}

void LeverApplication::Idle()
{
    if (!_module.IsHeld()) {
        std::cerr << "no lever module connected\n";
        Stop();
    }
    Application::Idle();
}

bool LeverApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    ORU_LOG_INFO(_logger, module->GetName());
    if (!module->Has<LeverFeature>())
        return true;
    _module.Hold(module);
    LeverFeature& lever = module->Get<LeverFeature>();
    lever.SetNotificationPeriod(20);
    // The handler refers to the module without owning it: the module owns the
    // feature whose signal calls it, so a share would keep it alive for ever.
    Module* const raw = module.get();
    QObject::connect(&lever, &LeverFeature::changed, [this, raw](const LeverEventArgs& args) { Log(*raw, args); });
    return true;
}

void LeverApplication::OnDisconnected(Module& module)
{
    if (_module.Release(module))
        ORU_LOG_INFO(_logger, "Disconnect module " << module.GetHandle() << ' ' << module.GetShortName());
}

void LeverApplication::Log(const Module& module, const LeverEventArgs& args) const
{
    ORU_LOG_INFO(_logger, module.GetInformation()->GetShortName() << ':' << args.position);
}

} // namespace Oru::DevireController::Sample
