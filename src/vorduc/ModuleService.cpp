// Discovery, selection and hot-plug handling of the module list.
#include "vorduc/ModuleService.h"

#include <stdexcept>

namespace Oru::DevireController::Vorduc {

ModuleService::ModuleService(const std::atomic<bool>& stop, std::shared_ptr<IUsbLibrary> usb)
    : _usb(std::move(usb)), _stop(stop)
{
}

ModuleService::~ModuleService() = default;

bool ModuleService::Initialize()
{
    return false;
}

int ModuleService::Discover(ModuleMode)
{
    return 0;
}

void ModuleService::SelectedType(const std::string&) {}

bool ModuleService::IsSelected(const Module&) const
{
    return false;
}

std::vector<std::shared_ptr<Module>> ModuleService::GetModules() const
{
    return {};
}

Module& ModuleService::Get(ModuleType) const
{
    throw std::runtime_error("no module connected.");
}

std::shared_ptr<Module> ModuleService::First(ModuleType) const
{
    return nullptr;
}

bool ModuleService::Any(ModuleType) const
{
    return false;
}

int ModuleService::ForSelected(const Operation&)
{
    return 0;
}

int ModuleService::ForAll(const Operation&)
{
    return 0;
}

int ModuleService::ForSelectedInParallel(const Operation&)
{
    return 0;
}

int ModuleService::Add(std::shared_ptr<Module>)
{
    return -1;
}

void ModuleService::StartReader(uint16_t) {}

void ModuleService::Wait() {}

void ModuleService::Stop() {}

void ModuleService::Close() {}

void ModuleService::OnButtonPressed(Module&, int, KeyState) {}

int ModuleService::StaticCallback(libusb_context*, libusb_device*, int, void*)
{
    return 0;
}

int ModuleService::Callback(libusb_device*, int)
{
    return 0;
}

void ModuleService::DropModules() {}

} // namespace Oru::DevireController::Vorduc
