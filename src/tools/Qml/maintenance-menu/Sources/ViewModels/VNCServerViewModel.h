// The "VNC server" tile: the frame-buffer VNC service through its init script.
#pragma once

#include "Sources/ViewModels/DeamonViewModel.h"

class VNCServerViewModel : public DeamonViewModel
{
public:
    static constexpr const char* DefaultScript = "/etc/init.d/manualS50vnc-server";

    // The service's process is "framebuffer-vncserver".
    VNCServerViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, bool enabled, QObject* parent,
                       std::string script = DefaultScript);
};
