// Reading the module information record.
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"

#include "Oru/DevireController/Tessolan/Command/Commands.h"
#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <cstring>
#include <type_traits>

namespace Oru::DevireController::Tessolan {

// Turns the raw bytes of an information reply into a record and decodes its fields. TryRead checks
// the reply's header and copies the record in one piece; the getters then convert the stored bytes
// on each call. The copy relies on the size asserted here, 2 + 1 + 11 + 5 + 3 = 22 bytes.
static_assert(sizeof(ModuleInfoTessolan) == 22 && std::is_trivially_copyable_v<ModuleInfoTessolan>);

namespace {
std::string UpToNul(const char* text, std::size_t size)
{
    std::size_t length = 0;
    // The bound is tested before the character, since a field filled to its last byte has no NUL.
    while (length < size && text[length] != '\0')
        ++length;
    return std::string(text, length);
}
} // namespace

bool ModuleInfoTessolan::TryRead(const void* reply, std::size_t size, ModuleInfoTessolan& info)
{
    const auto* bytes = static_cast<const uint8_t*>(reply);
    // The null and size tests come first because the header bytes are indexed after them.
    if (bytes == nullptr || size < Protocol::Header + sizeof(ModuleInfoTessolan) ||
        bytes[0] != Command::CommandId::Info || bytes[1] != 0 || bytes[2] != sizeof(ModuleInfoTessolan))
        return false;
    std::memcpy(&info, bytes + Protocol::Header, sizeof(ModuleInfoTessolan));
    return true;
}

ModuleType ModuleInfoTessolan::GetType() const
{
    return static_cast<ModuleType>(LittleEndian::Read16(type));
}

ModulePosition ModuleInfoTessolan::GetPosition() const
{
    return static_cast<ModulePosition>(position);
}

std::string ModuleInfoTessolan::GetSerial() const
{
    return UpToNul(serial, SerialSize);
}

std::string ModuleInfoTessolan::GetHardwareVersion() const
{
    return UpToNul(hardwareVersion, HardwareVersionSize);
}

Oru::Wy::Core::Version ModuleInfoTessolan::GetSoftwareVersion() const
{
    // The bytes 3, 2, 1 give version 1.2.3.0.
    return Oru::Wy::Core::Version(softwareVersion[2], softwareVersion[1], softwareVersion[0], 0);
}

} // namespace Oru::DevireController::Tessolan
