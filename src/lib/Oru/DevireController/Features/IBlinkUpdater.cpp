// The blink rhythm's initial state.
#include "Oru/DevireController/Features/IBlinkUpdater.h"

namespace Oru::DevireController::Features {

IBlinkUpdater::IBlinkUpdater() : _lastBlink(std::chrono::steady_clock::now()) {}

IBlinkUpdater::~IBlinkUpdater() = default;

} // namespace Oru::DevireController::Features
