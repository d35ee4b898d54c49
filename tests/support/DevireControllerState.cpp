// The controller framework's process-wide state, reset after every test of the binaries that link it.
#include "support/ProcessState.h"

#include "Oru/DevireController/Logger.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"

namespace {

void ResetDevireControllerState()
{
    Oru::DevireController::Logger::SetInstance(nullptr);
    // Changing the intensity copies that built-in palette over every colour,
    // also over those set by hand; intensity 0 is the palette's start state.
    auto& palette = Oru::DevireController::Features::SystemPalette::GetInstance();
    if (palette.GetIntensity() == 0)
        palette.SetIntensity(1);
    palette.SetIntensity(0);
    Oru::DevireController::SetIconNameTables(nullptr);
}

const Oru::Testing::ProcessStateReset reset(ResetDevireControllerState);

} // namespace
