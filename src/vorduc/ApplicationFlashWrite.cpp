// Writing the icons and screens into the modules' OLED flash, and exporting them.
#include "vorduc/Application.h"

namespace Oru::DevireController::Vorduc {

void Application::WriteDefaultIcons(bool, uint16_t, uint16_t) {}

void Application::WriteDefaultScreens(bool, uint16_t, uint16_t) {}

IconInfo Application::Write(IconType, uint16_t, uint16_t, std::ostream&, std::ostream&)
{
    return IconInfo{};
}

IconInfo Application::Write(IconType, uint16_t, uint16_t)
{
    return IconInfo{};
}

IconInfo Application::WriteScreen(bool, uint8_t, uint16_t, std::ostream&, std::ostream&)
{
    return IconInfo{};
}

IconInfo Application::WriteScreen(bool, uint8_t, uint16_t)
{
    return IconInfo{};
}

int Application::Write(const std::vector<uint8_t>&, uint16_t, uint16_t)
{
    return 0;
}

void Application::ExportIcon(const std::string&, const std::vector<uint8_t>&) {}

void Application::ExportImage(const std::string&, const Image&) {}

} // namespace Oru::DevireController::Vorduc
