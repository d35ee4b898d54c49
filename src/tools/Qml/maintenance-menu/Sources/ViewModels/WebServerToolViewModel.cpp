// The "Web Server" tile: switches the controller's web-server option on and off.
#include "Sources/ViewModels/WebServerToolViewModel.h"

WebServerToolViewModel::WebServerToolViewModel(Oru::Maintenance::Presentation::IApplicationOptionsViewModel& options,
                                               bool enabled, QObject* parent)
    : ToggleOptionViewModel(QStringLiteral("Web Server"), QStringLiteral("Toggle web server."), enabled, parent),
      _options(options)
{
    ShowState(_options.IsWebServer());
}

void WebServerToolViewModel::execute()
{
    const bool on = !_options.IsWebServer();
    _options.SetWebServer(on);
    ShowState(on);
}
