// The vorduc program's command line and actions.
#include "vorduc/Application.h"

bool monitoring = false;

namespace Oru::DevireController::Vorduc {

Application* Application::_instance = nullptr;
std::atomic<int> Application::_signal{0};

Application::Application()
    : _moduleService(_stop)
    , _keysValidation(_moduleService)
    , _oledValidation(_moduleService)
    , _flashValidation(_moduleService, _stop, 2, 255)
{
    _instance = this;
}

Application::~Application()
{
    if (_instance == this)
        _instance = nullptr;
}

int Application::Run(int, char**)
{
    return 0;
}

bool Application::ParseArguments(int, char**, Options&, int&)
{
    return true;
}

int Application::ShowHelp()
{
    return 0;
}

int Application::ShowVersion()
{
    return 0;
}

int Application::ShowEmbeddedIcons()
{
    return 0;
}

void Application::ShowInfo() {}

bool Application::Initialize(ModuleMode)
{
    return false;
}

int Application::InitializeModules()
{
    return 0;
}

void Application::Stop() {}

void Application::ReadKeyboardAsync() {}

void Application::SignalHandler(int) {}

void Application::StartReader(uint16_t) {}

void Application::Reset(bool) {}

void Application::SetScreen(Module&, uint8_t) {}

void Application::SetScreen(uint8_t) {}

void Application::SetTBarScreen(Module&, uint8_t) {}

void Application::SetTBarScreen(uint8_t) {}

int Application::EraseProgramAndVerify(const std::string&)
{
    return 0;
}

int Application::VerifyFirmware(const std::string&)
{
    return 0;
}

void Application::StopBootLoader() {}

int Application::RunActions(Options&)
{
    return 0;
}

void Application::EndBySignal() {}

} // namespace Oru::DevireController::Vorduc
