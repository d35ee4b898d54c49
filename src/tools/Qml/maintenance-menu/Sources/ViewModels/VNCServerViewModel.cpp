// The "VNC server" tile: the frame-buffer VNC service through its init script.
#include "Sources/ViewModels/VNCServerViewModel.h"

#include <utility>

VNCServerViewModel::VNCServerViewModel(Oru::Wy::Qt::Core::IProcessFactory& processes, bool enabled,
                                       QObject* parent, std::string script)
    : DeamonViewModel(processes, "VNC server", std::move(script), "framebuffer-vncserver", enabled, parent)
{
}
