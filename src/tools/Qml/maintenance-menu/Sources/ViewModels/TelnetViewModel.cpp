// The "Telnet" tile: the telnet service through its init script.
#include "Sources/ViewModels/TelnetViewModel.h"

#include <utility>

TelnetViewModel::TelnetViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, bool enabled, QObject* parent,
                                 std::string script)
    : DeamonViewModel(processes, "Telnet", std::move(script), "telnetd", enabled, parent)
{
}
