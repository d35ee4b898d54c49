// The hysteresis sample's hooks: the lever module held, its positions logged and the filter toggle.
#include "LeverHysteresis/LeverHysteresis.h"

#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <iostream>

namespace Oru::DevireController::Sample {

using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::LeverEventArgs;
using Features::LeverFeature;

LeverApplication::LeverApplication(int argc, char** argv)
    : Application(argc, argv, "LeverWithHysteresis", true, true, "")
{
    SetLeverFiltering(false);
}

void LeverApplication::Banner()
{
    ORU_LOG_INFO(_logger, _name << " sample ready\nPress Escape or ctrl+C to stop application.\nPress any lever key to "
                                   "toggle filtering\nLever filtering "
                                << (_leverFiltering ? "ON" : "OFF") << '\n');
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
    KeysFeature& keys = module->Get<KeysFeature>();
    QObject::connect(&keys, &KeysFeature::pressed, [this](const KeyEventArgs&) { SetFiltering(!_leverFiltering); });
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
