// The oleds sample's options, hooks and icon step.
#include "Oleds/Oleds.h"

#include "Common/IconWalk.h"
#include "Common/RaiseCount.h"

#include "Oru/DevireController/Controller/IController.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

namespace Oru::DevireController::Sample {

using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::OledFeature;

OledsApplication::OledsApplication(int argc, char** argv) : Application(argc, argv, "Oled", true, true, "")
{
}

void OledsApplication::SetIcon(unsigned short icon, unsigned short slot)
{
    SetWalkIcon(*_controller, _logger, _first, _last, _icon, icon, slot, false);
}

int OledsApplication::Parse(int argc, char** argv)
{
    ParseIconRange(argc, argv, _first, _last, _icon);
    return 0;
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
    StepWalkIcon(*_controller, _logger, _first, _last, _icon, _iconIndex, _iconCount.load(), false);
}

bool OledsApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    if (!module->Has<OledFeature>()) {
        ORU_LOG_INFO(_logger, module->GetName() << " without oled.");
        return false;
    }
    OledFeature& oled = module->Get<OledFeature>();
    const uint16_t count = oled.GetSlotCount();
    RaiseCount(_iconCount, count);
    ORU_LOG_INFO(_logger, module->GetName() << ' ' << count << " icons.");
    ClearIcons(oled);
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
        QObject::connect(
            keys, &KeysFeature::pressed, keys, [this](const KeyEventArgs&) { Stop(); }, Qt::DirectConnection);
    }
    return true;
}

} // namespace Oru::DevireController::Sample
