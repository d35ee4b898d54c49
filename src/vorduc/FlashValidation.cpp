// The flash validation run and its exports of failing sectors.
#include "vorduc/FlashValidation.h"

#include "vorduc/Flash.h"
#include "vorduc/Module.h"
#include "vorduc/Oled.h"

#include <algorithm>

namespace Oru::DevireController::Vorduc {

std::vector<uint8_t> FlashValidation::_empty;
uint16_t FlashValidation::_emptyCrc = 0;

FlashValidation::FlashValidation(ModuleService& moduleService, const std::atomic<bool>& stop, int first, int last)
    : _moduleService(moduleService), _stop(stop), _first(static_cast<uint16_t>(first)),
      _last(static_cast<uint16_t>(last))
{
}

FlashValidation::~FlashValidation() = default;

bool FlashValidation::IsRunning() const
{
    return _running.load();
}

void FlashValidation::Run() {}
void FlashValidation::Erase() {}
void FlashValidation::Erase(Module&) {}
void FlashValidation::WriteParameters() {}
void FlashValidation::WriteParameters(Module&) {}
void FlashValidation::Validate(uint16_t) {}
void FlashValidation::Validate(Module&, uint16_t) {}
void FlashValidation::CheckCrc(Flash&, uint16_t, uint16_t, const char*) const {}
void FlashValidation::CheckCrc(Module&, uint16_t, const char*) const {}
void FlashValidation::CheckCrc(uint16_t, const char*) const {}
void FlashValidation::ReadPending() {}
void FlashValidation::Display(Module&, uint16_t) {}
void FlashValidation::DisplayScreen(Module&, int) {}
void FlashValidation::DisplayIcons(Module&, uint16_t) {}
void FlashValidation::ClearDisplay(Module&) {}
void FlashValidation::ClearDisplay() {}
void FlashValidation::DisplayScreen(Oled&, int) {}
void FlashValidation::DisplayIcons(Oled&, uint16_t) {}
void FlashValidation::Export(const std::string&, Module&, uint16_t) {}
void FlashValidation::ExportIcons(const std::string&, Flash&, uint16_t) {}
void FlashValidation::ExportIcons(const std::string&, Module&, uint16_t) {}
void FlashValidation::ExportBmp(const std::string&, Flash&, uint16_t) {}
void FlashValidation::ExportBmp(const std::string&, Module&, uint16_t) {}
void FlashValidation::ExportScreen(const std::string&, Flash&, int) {}
void FlashValidation::ExportScreen(const std::string&, Module&, int) {}
void FlashValidation::SetData(const uint8_t*, unsigned) {}
void FlashValidation::SetGradientData() {}
void FlashValidation::SetDefaultData() {}
void FlashValidation::SetRandomData(uint8_t, uint8_t) {}
void FlashValidation::UpdateCrc() {}
void FlashValidation::PrintTime(timespec&) const {}
void FlashValidation::PrintTime() const {}
void FlashValidation::PrintBanner() const {}

bool FlashValidation::HasFlash(const Module&)
{
    return false;
}

} // namespace Oru::DevireController::Vorduc
