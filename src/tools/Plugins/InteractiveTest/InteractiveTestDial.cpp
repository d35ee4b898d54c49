// The workbench's dial and lever: the brake, the lever's progress bar and the movement reports.
#include "InteractiveTest/InteractiveTest.h"

#include "Common/LogId.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <iomanip>
#include <iostream>
#include <sstream>

namespace Oru::DevireController::Sample {

using Features::DialEventArgs;
using Features::DialFeature;
using Features::KeyEventArgs;
using Features::LeverEventArgs;
using Features::LeverFeature;
using Features::OledFeature;

namespace {
// The degree sign in UTF-8.
const char* const Degree = "\xC2\xB0";
} // namespace

// Connects the dial's and lever's change reports to handlers that link the two: turning the dial
// releases its brake, and moving the lever engages it again and redraws the bar on the lever's
// display. Both register methods throw when the feature is absent, before they change anything.
// The handlers capture a plain module pointer that owns nothing, and being connected without a
// context object they run in whichever thread emits the signal. `_monitoring` decides for each
// report whether it goes to the console or to the log.
void InteractiveTest::RegisterDial(Module& module)
{
    if (!module.Has<DialFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module.Has<DialFeature>()",
                                                "Dial expected");
    ORU_LOG_INFO(_logger, module.GetName());
    // Brake finds its module through DialModule(), not through this parameter, so it has no effect
    // here unless a dial module is already stored.
    Brake(true);
    if (module.Has<Features::ILedsFeature>()) {
        Features::ILedsFeature& leds = module.Get<Features::ILedsFeature>();
        const Features::ColorRgb red = leds.GetPalette()[Features::SystemColor::Red];
        leds.Set(0, red, red);
    }
    DialFeature& dial = module.Get<DialFeature>();
    dial.SetNotificationPeriod(50);
    Module* const raw = &module;
    QObject::connect(&dial, &DialFeature::changed, [this, raw](const DialEventArgs& args) {
        // A report with value 0 carries no movement, so it leaves the brake and the position alone
        // and is only printed or logged.
        if (args.value != 0) {
            Brake(false);
            _dialPosition += args.value;
        }
        if (_monitoring) {
            // Each line made whole first: the test driver's command thread may write one meanwhile.
            std::ostringstream line;
            // One step is 5 degrees, as 72 steps make 360. The sum is not wrapped: position 18
            // prints 90 degrees and position 73 prints 365.
            LogId(line, *raw) << " Brake " << (args.brake ? "on " : "off") << ' ' << std::setw(5)
                              << _dialPosition * 5 << Degree << ' ' << std::setw(4) << _dialPosition << "/72 "
                              << std::setw(3) << args.value << " \n";
            std::cout << line.str() << std::flush;
        } else {
            ORU_LOG_INFO(_logger, raw->GetHandle() << ' ' << raw->GetShortName() << ':' << std::setw(4) << args.value
                                                   << ' ' << (args.brake ? "brake" : ""));
        }
    });
}

void InteractiveTest::RegisterLever(Module& module)
{
    if (!module.Has<LeverFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module.Has<LeverFeature>()",
                                                "Lever expected");
    ORU_LOG_INFO(_logger, module.GetName());
    if (module.Has<Features::KeysFeature>()) {
        // Each key press on the lever module flips the filtering, so a second press restores the
        // earlier state.
        QObject::connect(&module.Get<Features::KeysFeature>(), &Features::KeysFeature::pressed,
                         [this](const KeyEventArgs&) { SetFiltering(!_leverFiltering); });
    }
    LeverFeature& lever = module.Get<LeverFeature>();
    lever.SetNotificationPeriod(20);
    Module* const raw = &module;
    QObject::connect(&lever, &LeverFeature::changed, [this, raw](const LeverEventArgs& args) {
        // Runs on every lever report; Brake itself drops the request when the dial already reports
        // its brake as on.
        Brake(true);
        SetLeverProgress(*raw, args.position);
        if (_monitoring) {
            std::ostringstream line;
            LogId(line, *raw) << ' ' << args.position << '\n';
            std::cout << line.str() << std::flush;
        } else {
            ORU_LOG_INFO(_logger, raw->GetShortName() << ':' << args.position);
        }
    });
}

void InteractiveTest::Brake(bool on)
{
    const std::shared_ptr<Module> module = DialModule();
    // Without a dial module the lever still works; its brake requests are dropped here.
    if (!module)
        return;
    DialFeature& dial = module->Get<DialFeature>();
    if (dial.GetBrake() == on)
        return;
    std::ostringstream line;
    LogId(line, *module) << " SendBrake(" << (on ? "on)" : "off)") << '\n';
    // Printed before the request is sent and whatever `_monitoring` says, so the console shows
    // brake requests even when movements go to the log.
    std::cout << line.str() << std::flush;
    dial.SetBrake(on);
}

void InteractiveTest::SetLeverProgress(Module& module, int value)
{
    if (!module.Has<OledFeature>())
        return;
    OledFeature& oled = module.Get<OledFeature>();
    // A fullscreen picture is left untouched, and the value is not kept for later.
    if (oled.IsFullscreen())
        return;
    // Only the low eight bits survive the cast, so the value must lie within 0 to 255; 256 would
    // show as 0.
    oled.SetProgress(static_cast<uint8_t>(value));
    oled.SetProgressDirty(true);
}

// Reads the position from the lever itself, so the bar can be drawn again without waiting for a
// movement.
void InteractiveTest::SetLeverProgress(Module& module)
{
    if (!module.Has<LeverFeature>())
        throw Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, "PreCondition module.Has<LeverFeature>()",
                                                "Lever expected");
    SetLeverProgress(module, module.Get<LeverFeature>().GetValue());
}

} // namespace Oru::DevireController::Sample
