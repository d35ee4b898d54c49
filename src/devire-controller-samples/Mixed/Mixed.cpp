// The mixed sample's hooks: the lever and dial modules it takes, the brake requests, the dial lines and the lever log.
#include "Mixed/Mixed.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <iostream>

namespace Oru::DevireController::Sample {

using Features::DialEventArgs;
using Features::DialFeature;
using Features::LeverEventArgs;
using Features::LeverFeature;

void MixedApplication::Banner()
{
    ORU_LOG_INFO(_logger, _name << " sample ready "
                                << "tessolan mode\nEscape or ctrl+C on PC to stop application.\n"
                                   "On the remote, use the dial and press F1 key to brake.");
}

bool MixedApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // The handlers refer to the module without owning it: the module owns the
    // features whose signals call them, so a share would keep it alive for ever.
    Module* const raw = module.get();
    bool taken = false;
    if (module->Has<LeverFeature>()) {
        std::cout << "Lever" << std::endl;
        _lever.Hold(module);
        LeverFeature& lever = module->Get<LeverFeature>();
        lever.SetNotificationPeriod(20);
        QObject::connect(&lever, &LeverFeature::changed, [this, raw](const LeverEventArgs& args) {
            Brake(true);
            Log(*raw, args);
        });
        taken = true;
    }
    if (!module->Has<DialFeature>()) {
        ORU_LOG_INFO(_logger, module->GetHandle() << ' ' << module->GetShortName() << ' ' << module->GetName()
                                                  << " has no dial.");
        return taken;
    }
    std::cout << "Dial" << std::endl;
    ORU_LOG_INFO(_logger, module->GetHandle() << ' ' << module->GetShortName() << ' ' << module->GetName() << '.');
    _dial.Remember(module);
    Brake(true);
    DialFeature& dial = module->Get<DialFeature>();
    dial.SetNotificationPeriod(50);
    QObject::connect(&dial, &DialFeature::changed, [this, raw](const DialEventArgs& args) {
        _dial.Show(*raw, args, [this] { Brake(false); });
    });
    return true;
}

void MixedApplication::Brake(bool on)
{
    const std::shared_ptr<Module> module = _dial.Remembered();
    if (!module)
        return;
    if (!module->Get<DialFeature>().GetBrake()) {
        ORU_LOG_TRACE(_logger, module->GetHandle() << ' ' << module->GetShortName() << " Brake("
                                                   << (on ? "on)" : "off)"));
    }
    BrakedDial::Brake(*module, on);
}

void MixedApplication::Log(const Module& module, const LeverEventArgs& args) const
{
    ORU_LOG_INFO(_logger, module.GetInformation()->GetShortName() << ':' << args.position);
}

} // namespace Oru::DevireController::Sample
