// The lever and dial echo of the key samples.
#include "Common/InputEcho.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Module.h"

#include <QObject>

#include <iostream>

namespace Oru::DevireController::Sample {

using Features::DialEventArgs;
using Features::DialFeature;
using Features::LeverEventArgs;
using Features::LeverFeature;

// Each call adds new connections without looking for earlier ones, so call it once per module or
// its events are echoed twice.
bool EchoLeverAndDial(Module& module)
{
    Module* const raw = &module;
    const bool lever = module.Has<LeverFeature>();
    if (lever) {
        // Connected without a context object, so the handler runs directly on the thread that
        // emits the signal and stays connected until the feature is destroyed.
        QObject::connect(&module.Get<LeverFeature>(), &LeverFeature::changed, [raw](const LeverEventArgs& args) {
            std::cout << raw->GetHandle() << ' ' << raw->GetShortName() << ' ' << args.position;
        });
    }
    const bool dial = module.Has<DialFeature>();
    if (dial) {
        QObject::connect(&module.Get<DialFeature>(), &DialFeature::changed, [raw](const DialEventArgs& args) {
            std::cout << raw->GetHandle() << ' ' << raw->GetShortName() << ' ' << args.value;
        });
    }
    // False means that nothing was connected.
    return lever || dial;
}

} // namespace Oru::DevireController::Sample
