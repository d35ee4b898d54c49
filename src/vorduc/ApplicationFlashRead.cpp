// Reading, erasing and checking the modules' OLED flash and its icon directory.
#include "vorduc/Application.h"

namespace Oru::DevireController::Vorduc {

void Application::ReadFlash(Module&, uint16_t, uint16_t) {}

void Application::ReadFlash(uint16_t, uint16_t) {}

void Application::ReadScreens(Module&, uint16_t, uint16_t) {}

void Application::ReadFlashIcons(Module&, uint16_t, uint16_t) {}

void Application::ReadFlashIcons(uint16_t, uint16_t) {}

void Application::EraseFlash(uint16_t, uint16_t, bool) {}

void Application::EraseSkivel(Module&, uint16_t, uint16_t, bool) {}

void Application::CrcFlash(Module&, uint16_t, uint16_t) {}

std::vector<IconInfo> Application::ReadIconDirectory(Module&)
{
    return {};
}

int Application::WriteIconDirectory(Flash&, const IconInfo*, unsigned)
{
    return 0;
}

void Application::WriteIconDirectory(const IconInfo*, unsigned) {}

void Application::WriteIconDirectory() {}

void Application::ShowFlashIcons(Module&, bool) {}

void Application::ShowFlashIcons(bool) {}

} // namespace Oru::DevireController::Vorduc
