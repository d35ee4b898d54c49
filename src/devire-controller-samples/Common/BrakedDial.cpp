// The braked dial's request and its event lines.
#include "Common/BrakedDial.h"

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Module.h"

#include <iomanip>
#include <iostream>
#include <sstream>

namespace Oru::DevireController::Sample {

using Features::DialEventArgs;
using Features::DialFeature;

void BrakedDial::Remember(std::shared_ptr<Module> module)
{
    _module.Hold(std::move(module));
}

std::shared_ptr<Module> BrakedDial::Remembered() const
{
    return _module.Get();
}

void BrakedDial::Brake(bool on) const
{
    if (const std::shared_ptr<Module> module = _module.Get())
        Brake(*module, on);
}

void BrakedDial::Brake(const Module& module, bool on)
{
    // The dial drops a request equal to the brake it reports; the next write
    // pass sends any other one.
    module.Get<DialFeature>().SetBrake(on);
}

void BrakedDial::Show(const Module& module, const DialEventArgs& args, const std::function<void()>& release)
{
    int angle = _angle.load();
    if (args.value != 0) {
        release();
        angle = _angle.fetch_add(args.value) + args.value;
    }
    // Made whole first: the test driver's command thread may write a line meanwhile.
    std::ostringstream line;
    line << module.GetHandle() << ' ' << module.GetShortName() << " Brake " << (args.brake ? "on " : "off") << ' '
         << std::setw(4) << angle << "/72 " << std::setw(3) << args.value << ' ' << '\n';
    std::cout << line.str() << std::flush;
}

} // namespace Oru::DevireController::Sample
