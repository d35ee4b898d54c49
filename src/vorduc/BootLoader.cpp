// Boot-loader frames and exchanges.
#include "vorduc/BootLoader.h"

#include "vorduc/Module.h"

namespace Oru::DevireController::Vorduc {

uint16_t CalculateCrc(const char*, unsigned)
{
    return 0;
}

uint16_t CalculateCrc(const uint8_t*, uint16_t)
{
    return 0;
}

BootLoader::BootLoader(Module& module) : _module(module) {}

bool BootLoader::LoadHexFile(const std::string& path)
{
    return _hexManager.LoadHexFile(path);
}

bool BootLoader::SendCommand(BootLoaderCommand, uint16_t)
{
    return false;
}

bool BootLoader::Send(const char*, unsigned, uint16_t)
{
    return false;
}

bool BootLoader::VerifyCrc(unsigned, unsigned, uint16_t, uint16_t)
{
    return false;
}

bool BootLoader::VerifyCrc(uint16_t)
{
    return false;
}

uint16_t BootLoader::CalculateFlashCRC()
{
    return 0;
}

void BootLoader::TransmitTask() {}

bool BootLoader::ReceiveTask()
{
    return false;
}

bool BootLoader::HandleResponse()
{
    return false;
}

bool BootLoader::GetPayload(std::vector<uint8_t>&, const uint8_t*, uint16_t)
{
    return false;
}

int BootLoader::WritePort(char*, int)
{
    return 0;
}

void BootLoader::StopTxRetries() {}

void BootLoader::GetProgress(int*, int*) const {}

const char* BootLoader::GetName(uint8_t)
{
    return "";
}

bool BootLoader::LogCommand(std::ostream&, bool, const uint8_t*, unsigned)
{
    return false;
}

bool BootLoader::LogFrame(std::ostream&, bool, const uint8_t*, unsigned)
{
    return false;
}

bool BootLoader::Frame(const uint8_t*, unsigned)
{
    return false;
}

} // namespace Oru::DevireController::Vorduc
