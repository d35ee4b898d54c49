// Lever positions and dial values of a module echoed on standard output, as the key samples show them.
#pragma once

namespace Oru::DevireController {
class Module;
}

namespace Oru::DevireController::Sample {

// Connects the module's lever and dial signals (those it has) to lines of its
// handle, short name and value; true when it has either. The handlers refer
// to the module without owning it: the module owns the features whose
// signals call them, so a share would keep it alive for ever.
bool EchoLeverAndDial(Module& module);

} // namespace Oru::DevireController::Sample
