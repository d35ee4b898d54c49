// The oleds sample's options, hooks and icon step.
#include "Oleds/Oleds.h"

#include "Common/IconWalk.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::KeyEventArgs;
using Features::KeysFeature;

// Steps icon numbers through the OLED slots of the connected modules. OnConnected has TakeOled
// check the module and update _iconCount, and Idle passes that count with the walk's range, number
// and index to StepWalkIcon. Started stops the program if the count is still zero.
OledsApplication::OledsApplication(int argc, char** argv) : Application(argc, argv, "Oled", true, true, "")
{
}

void OledsApplication::SetIcon(unsigned short icon, unsigned short slot)
{
    // The final false keeps modules marked disconnected in the walk.
    SetWalkIcon(*_controller, _logger, _first, _last, _icon, icon, slot, false);
}

int OledsApplication::Parse(int argc, char** argv)
{
    return ParseIconRange(argc, argv, _first, _last, _icon);
}

void OledsApplication::Started()
{
    if (_iconCount.load() != 0 || _stopping)
        return;
    _stopping = true;
    ORU_LOG_ERROR(_logger, "no module with oled\n");
    Stop();
}

void OledsApplication::Idle()
{
    Application::Idle();
    // The count is loaded anew on each pass, so a larger OLED arriving later widens the walk.
    StepWalkIcon(*_controller, _logger, _first, _last, _icon, _iconIndex, _iconCount.load(), false);
}

bool OledsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    if (!TakeOled(*module, _logger, _iconCount))
        return false;
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
        // Using the feature as context drops the connection when the feature is destroyed.
        QObject::connect(
            keys, &KeysFeature::pressed, keys, [this](const KeyEventArgs&) { Stop(); }, Qt::DirectConnection);
    }
    return true;
}

} // namespace Oru::DevireController::Sample
