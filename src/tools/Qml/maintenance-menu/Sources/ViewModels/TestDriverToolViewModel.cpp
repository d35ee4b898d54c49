// The "Test Driver" tile: switches the controller's test-driver option on and off.
#include "Sources/ViewModels/TestDriverToolViewModel.h"

// Reads the option at construction to show its first state. Each click reads the option afresh,
// writes the opposite value and shows it. The tile keeps no copy, so a click flips whatever value
// holds at that moment.
TestDriverToolViewModel::TestDriverToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                                 bool enabled, QObject* parent)
    : ToggleOptionViewModel(QStringLiteral("Test Driver"),
                            QStringLiteral("Toggle automatic testing to simulate keys press."), enabled, parent),
      _options(options)
{
    ShowState(_options.IsTestDriver());
}

void TestDriverToolViewModel::execute()
{
    const bool on = !_options.IsTestDriver();
    _options.SetTestDriver(on);
    ShowState(on);
}
