// Reading Intel-hex firmware files.
#include "vorduc/HexManager.h"

namespace Oru::DevireController::Vorduc {

bool HexManager::LoadHexFile(const std::string&)
{
    return false;
}

bool HexManager::ResetHexFilePointer()
{
    return false;
}

int HexManager::GetNextHexRecord(char*, unsigned)
{
    return 0;
}

bool HexManager::UnreadHexRecord()
{
    return false;
}

uint16_t HexManager::ConvertAsciiToHex(void*, void*)
{
    return 0;
}

void HexManager::VerifyFlash(unsigned* start, unsigned* length, uint16_t* crc)
{
    *start = 0;
    *length = 0;
    *crc = 0;
}

} // namespace Oru::DevireController::Vorduc
