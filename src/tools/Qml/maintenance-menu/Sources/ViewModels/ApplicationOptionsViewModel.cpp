// The view of the shell's options: reads through to them, and signals each change it makes.
#include "Sources/ViewModels/ApplicationOptionsViewModel.h"

#include "Sources/ViewModels/ViewModelTypes.h"

namespace Oru::Maintenance::Presentation {

ApplicationOptionsViewModel::ApplicationOptionsViewModel(Oru::Maintenance::Domain::IApplicationOptions& options,
                                                         QObject* parent)
    : IApplicationOptionsViewModel(parent), _options(options)
{
}

void ApplicationOptionsViewModel::RegisterType()
{
    RegisterViewModelType<ApplicationOptionsViewModel>("ApplicationOptionsViewModel");
}

void ApplicationOptionsViewModel::SetScale(double scale)
{
    // The comparison is exact, with no tolerance: 2.22 over 2.22 ends here, while 2.2200001 is
    // stored and signalled. A binding that writes back the value it has just read therefore stops
    // instead of looping.
    if (_options.GetScale() == scale)
        return;
    // Stored before the signal, because bindings run inside the emit and read GetScale() straight
    // from `_options`; the other way round they would pick up the old scale.
    _options.SetScale(scale);
    emit scaleChanged();
}

void ApplicationOptionsViewModel::SetTraceTessolan(bool on)
{
    // The current value comes from `_options`, as no copy is kept here. A change made directly on
    // the options object is thus seen by the getter, but emits no signal.
    if (_options.IsTraceTessolan() == on)
        return;
    _options.SetTraceTessolan(on);
    emit traceTessolanChanged();
}

void ApplicationOptionsViewModel::SetTestDriver(bool on)
{
    if (_options.IsTestDriver() == on)
        return;
    _options.SetTestDriver(on);
    emit testDriverChanged();
}

void ApplicationOptionsViewModel::SetWebServer(bool on)
{
    if (_options.IsWebServer() == on)
        return;
    _options.SetWebServer(on);
    emit webServerChanged();
}

void ApplicationOptionsViewModel::SetFrameRateVisible(bool on)
{
    if (_options.IsFrameRateVisible() == on)
        return;
    _options.SetFrameRateVisible(on);
    emit frameRateChanged();
}

} // namespace Oru::Maintenance::Presentation
