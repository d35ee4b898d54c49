// The "Telnet" tile: the telnet service through its init script.
#pragma once

#include "Sources/ViewModels/DeamonViewModel.h"

class TelnetViewModel : public DeamonViewModel
{
public:
    static constexpr const char* DefaultScript = "/etc/init.d/manualS50telnet";

    // The service's process is "telnetd".
    TelnetViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, bool enabled, QObject* parent,
                    std::string script = DefaultScript);
};
