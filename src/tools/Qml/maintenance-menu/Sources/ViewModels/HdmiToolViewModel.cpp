// The "TFT/HDMI" tile: switches the output and ends the menu so that the next start uses it.
#include "Sources/ViewModels/HdmiToolViewModel.h"

#include <QCoreApplication>

namespace {

constexpr double HdmiScale = 2.22;
constexpr int ToTftExitCode = 60;
constexpr int ToHdmiExitCode = 61;

} // namespace

HdmiToolViewModel::HdmiToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                     bool enabled, QObject* parent)
    : ToggleOptionViewModel(QStringLiteral("TFT/HDMI"), QStringLiteral("Toggle display on HDMI or TFT screen."),
                            enabled, parent),
      _options(options)
{
    SetStatus(_options.IsHdmi());
}

void HdmiToolViewModel::execute()
{
    if (_options.IsHdmi()) {
        // The scale is set to suit the output being switched to, not the one in use. IsHdmi() is
        // not changed here; the exit code alone carries the choice of output.
        _options.SetScale(1.0);
        SetStatus(false);
        // exit() only tells the event loop to end and then returns, so execute() still finishes
        // normally.
        QCoreApplication::exit(ToTftExitCode);
    } else {
        _options.SetScale(HdmiScale);
        SetStatus(true);
        QCoreApplication::exit(ToHdmiExitCode);
    }
}

void HdmiToolViewModel::SetStatus(bool hdmi)
{
    SetIcon(hdmi ? Oru::Icons::Qt::FontAwesome::ToggleOn : Oru::Icons::Qt::FontAwesome::ToggleOff);
    // The QString argument picks the inherited text overload, which the using-declaration in the
    // class keeps visible beside the bool one; this is no recursion.
    SetStatus(hdmi ? QStringLiteral("HDMI") : QStringLiteral("TFT"));
}
