// Parsing the USB product string and reading the Tessolan information record.
#include "Oru/DevireController/Tessolan/ModuleInformationTessolan.h"

#include "Oru/DevireController/Tessolan/Command/Packet.h"

#include <algorithm>
#include <cstring>

namespace Oru::DevireController::Tessolan {

namespace {

// Holds what is known of one module, its record and its state, behind a single lock. The record
// starts as the "no module" value built here; TryParse can fill in type and position from the
// product string, SetSerial the serial, and SetRecord replaces everything with the module's own
// answer. The getters decode the record while holding the lock and return values, so a caller
// keeps no reference into it.
ModuleInfoTessolan NoModule()
{
    ModuleInfoTessolan record{};
    // A zero-filled record would not read as "no module": None is 0xFFFF and Any is 0xF0.
    LittleEndian::Write16(record.type, static_cast<uint16_t>(ModuleType::None));
    record.position = static_cast<uint8_t>(ModulePosition::Any);
    return record;
}

// "0x" and four type digits, the separator.
constexpr std::size_t LettersIndex = 7;
constexpr char BootMark[] = "boot ";
// The array's size of 6 counts the terminating NUL, so the mark is 5 characters long.
constexpr std::size_t BootMarkLength = sizeof(BootMark) - 1;

} // namespace

ModuleInformationTessolan::ModuleInformationTessolan(uint16_t vendorId, uint16_t productId)
    : ModuleInformation(vendorId, productId), _record(NoModule())
{
}

ModuleInformationTessolan::ModuleInformationTessolan(const ModuleInfoTessolan& info, uint16_t vendorId,
                                                     uint16_t productId)
    : ModuleInformation(vendorId, productId), _record(info)
{
    // Called from the body because it takes the lock and reads `_record`, both of which are
    // constructed by then.
    CheckRecognized();
}

ModuleType ModuleInformationTessolan::GetType() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _record.GetType();
}

ModulePosition ModuleInformationTessolan::GetPosition() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _record.GetPosition();
}

std::string ModuleInformationTessolan::GetSerial() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _record.GetSerial();
}

std::string ModuleInformationTessolan::GetShortName() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // Type and position are read under one lock, so both come from the same record; calling
    // GetType() here would take the lock a second time.
    return ModuleTypeHelper::ToLetter(_record.GetType()) + ModulePositionHelper::GetLetters(_record.GetPosition());
}

std::string ModuleInformationTessolan::GetName() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return std::string(ModuleTypeHelper::ToString(_record.GetType())) + ' ' +
           ModulePositionHelper::GetName(_record.GetPosition());
}

std::string ModuleInformationTessolan::GetHardwareVersion() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _record.GetHardwareVersion();
}

Oru::Wy::Core::Version ModuleInformationTessolan::GetSoftwareVersion() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _record.GetSoftwareVersion();
}

ModuleState ModuleInformationTessolan::GetState() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _state;
}

bool ModuleInformationTessolan::TryParse(const std::string& productString)
{
    // At least 7 characters are needed, since compare throws when its start lies beyond the end of
    // the string.
    if (productString.size() < LettersIndex || productString.compare(0, 2, "0x") != 0)
        return false;

    Oru::Wy::Core::MutexLock lock(_mutex);
    std::size_t letters = LettersIndex;
    // For "0x1234 boot BLI" the letters start at 7 + 5 = 12, for "0x1234 BLI" at 7.
    if (productString.compare(LettersIndex, BootMarkLength, BootMark) == 0) {
        _state = ModuleState::BootLoader;
        letters += BootMarkLength;
    } else {
        _state = ModuleState::Recognized;
    }

    // Both values are parsed into locals, so a failure in either leaves the record as it was.
    ModuleType type = ModuleType::None;
    if (!ModuleTypeHelper::TryParseModuleId(productString, type))
        return false;
    // The string's terminating NUL stops the letters of a string that ends early.
    ModulePosition position = ModulePosition::BottomRightExternal;
    if (letters > productString.size() ||
        !ModulePositionHelper::TryParseLetters(productString.c_str() + letters, position))
        return false;

    LittleEndian::Write16(_record.type, static_cast<uint16_t>(type));
    _record.position = static_cast<uint8_t>(position);
    return true;
}

void ModuleInformationTessolan::SetSerial(const char* text, int length)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    std::size_t limit = 0;
    // The length is converted only when positive, as a negative one would become a huge size. Null
    // text or no length leaves the limit at 0 and so clears the serial.
    if (text != nullptr && length > 0)
        limit = std::min<std::size_t>(static_cast<std::size_t>(length), ModuleInfoTessolan::SerialSize);
    std::size_t count = 0;
    while (count < limit && text[count] != '\0') {
        _record.serial[count] = text[count];
        ++count;
    }
    // The rest is cleared, so that a shorter serial leaves nothing of an earlier one.
    std::fill(_record.serial + count, _record.serial + ModuleInfoTessolan::SerialSize, '\0');
    // Eleven characters "ABCDEFGHIJK" fill the field, and this cuts them to "ABCDEFGHIJ".
    _record.serial[ModuleInfoTessolan::SerialSize - 1] = '\0';
}

void ModuleInformationTessolan::CheckRecognized()
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // A type of None leaves the state alone; any other type replaces whatever state was set
    // before.
    if (_record.GetType() != ModuleType::None)
        _state = ModuleState::Recognized;
}

ModuleInfoTessolan ModuleInformationTessolan::GetRecord() const
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    return _record;
}

void ModuleInformationTessolan::SetRecord(const ModuleInfoTessolan& record)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    // The state is not touched. ReadInfo sets it in a separate call, so a reader in between can
    // see the new record with the old state.
    _record = record;
}

void ModuleInformationTessolan::SetState(ModuleState state)
{
    Oru::Wy::Core::MutexLock lock(_mutex);
    _state = state;
}

} // namespace Oru::DevireController::Tessolan
