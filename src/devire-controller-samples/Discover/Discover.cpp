// The discovery sample's options, hooks and feature lines.
#include "Discover/Discover.h"

#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Features/HysteresisFeature.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LeverFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <QObject>

#include <strings.h>

namespace Oru::DevireController::Sample {

using namespace Features;

void Visitor::Visit(const ButtonsFeature& feature) const
{
    // An icon-buttons object is also a ButtonsFeature and has its own overload, which prints the
    // total as well. Returning here keeps its buttons from being listed a second time.
    if (dynamic_cast<const IconButtonsFeature*>(&feature) != nullptr)
        return;
    ORU_LOG_INFO(_logger, "  " << feature.GetKeys()->GetCount() << " buttons");
}

void Visitor::Visit(const IconButtonsFeature& feature) const
{
    // The first number counts only the buttons with icons, the second all keys of the feature, so
    // the two can differ.
    ORU_LOG_INFO(_logger, "  " << feature.GetIconButtonCount() << " buttons with icons ("
                               << feature.GetKeys()->GetCount() << " total)");
}

void Visitor::Visit(const ILedsFeature& feature) const
{
    ORU_LOG_INFO(_logger, "  " << feature.GetCount() << " leds");
}

void Visitor::Visit(const OledFeature& feature) const
{
    ORU_LOG_INFO(_logger, "  oled with " << feature.GetSlotCount() << " icons");
}

void Visitor::Visit(const KeysFeature& feature) const
{
ORU_LOG_INFO(_logger, "  " << feature.GetCount() << " keys");
}

void Visitor::Visit(const DialFeature& feature) const
{
    ORU_LOG_INFO(_logger, "  " << feature.GetCount() << " dial(s)");
}

void Visitor::Visit(const LeverFeature& feature) const
{
    ORU_LOG_INFO(_logger, "  " << feature.GetCount() << " lever(s)");
}

void Visitor::Visit(const HysteresisFeature& feature) const
{
    ORU_LOG_INFO(_logger, "  debounce time " << feature.GetDebounceTime() << " span " << feature.GetDebounceSpan());
}

// Deliberately prints nothing: the overload is there to complete the visitor, and a flash feature
// adds no line to the report.
void Visitor::Visit(const Flash& /*feature*/) const
{
}

DiscoverApplication::DiscoverApplication(int argc, char** argv) : Application(argc, argv, "Discover", true, true, "")
{
    // The framework's constructor has already received the same arguments, so words unknown here
    // are passed over silently. One leading mark is skipped: "-brief" and "/BRIEF" both match,
    // while "--brief" becomes "-brief" and does not.
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (*word == '-' || *word == '/')
            ++word;
        if (strcasecmp(word, "monitoring") == 0)
            _monitoring = true;
        else if (strcasecmp(word, "brief") == 0 || strcasecmp(word, "summary") == 0)
            _brief = true;
    }
}

void DiscoverApplication::Started()
{
    // Without monitoring, the stop is requested as soon as the framework reports the start, so no
    // key press is needed to end the program.
    if (!_monitoring)
        Stop();
}

void DiscoverApplication::Banner()
{
    ORU_LOG_INFO(_logger, _name << "\nPress any key to stop application (or Escape on keyboard).\nConnecting to modules...");
}

bool DiscoverApplication::OnConnected(const std::shared_ptr<Module>& module)
{
    // The handler checks _stop so that modules going away while the program shuts down add no
    // lines; only departures during normal running are reported.
    module->OnDisconnected += [this](Module& gone) {
        if (!_stop.load())
            ORU_LOG_INFO(_logger, gone.GetHandle() << ' ' << gone.GetShortName() << " disconnected.");
    };
    // This line is logged in brief mode too; only the feature lines below are left out.
    LogModule(*module, Level::Info);
    // The cast hands Accept a const visitor. The temporary Visitor lives until the end of this
    // statement, which is enough only for use during the call.
    if (!_brief)
        module->Accept(static_cast<const ConstFeaturesVisitor&>(Visitor(_logger)));
    if (module->Has<KeysFeature>()) {
        KeysFeature* const keys = &module->Get<KeysFeature>();
        // With the direct connection Stop runs at once in the thread that emits the signal, and
        // does not wait for an event loop in the thread that owns the feature. Having keys as the
        // context ends the connection with the feature.
        QObject::connect(keys, &KeysFeature::pressed, keys, [this](const KeyEventArgs&) { Stop(); },
                         Qt::DirectConnection);
    }
    // Modules without keys are taken as well; they just cannot stop the program.
    return true;
}

} // namespace Oru::DevireController::Sample
