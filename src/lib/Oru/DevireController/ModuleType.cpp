// Module type tables, parsing and printing.
#include "Oru/DevireController/ModuleType.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/Wy/Core/AsciiCompare.h"
#include "Oru/Wy/Core/SourceInfo.h"

#include <cstring>
#include <iterator>
#include <sstream>

namespace Oru::DevireController {

namespace {

using Oru::Wy::Core::EqualsIgnoreCase;

// Indexed by the type's value.
constexpr const char* Names[] = {"A 10Buttons", "G_10ButtonsV2", "B 7Buttons", "C TBar",
                                 "D Jog",       "E 10Buttons",   "F 4Buttons"};
// Aliases and Letters must keep the order and length of Names: TypeCount is taken from Names alone
// and bounds the access to all three.
constexpr const char* Aliases[] = {"10", "10V2", "W", "Tbar", "Jog", "E-10Keys", "F-4Keys"};
constexpr char Letters[] = "AGBCDEF";
constexpr int TypeCount = static_cast<int>(std::size(Names));

// The enum is unsigned 16-bit, so the value cannot be negative and one upper bound is enough; None
// (65535) gives -1.
int IndexOf(ModuleType type)
{
    const int value = static_cast<int>(type);
    return value < TypeCount ? value : -1;
}

} // namespace

bool ModuleTypeHelper::TryParseModuleId(const std::string& text, ModuleType& type)
{
    // Skips the two-character prefix: "0x0003" leaves "0003", which reads as 3, C_TBar.
    std::istringstream stream(text.substr(2, 4));
    // A failed extraction stores 0, so text without a leading hexadecimal digit reads as type A.
    unsigned int value = 0;
    stream >> std::hex >> value;
    type = static_cast<ModuleType>(value & 0xFFFFu);
    // Values are not checked against the table, so "0x0009" succeeds with a type that ToLetter
    // shows as 'U'.
    return type != ModuleType::None;
}

char ModuleTypeHelper::ToLetter(ModuleType type)
{
    const int index = IndexOf(type);
    return index < 0 ? 'U' : Letters[index];
}

bool ModuleTypeHelper::TryParseLetter(char letter, ModuleType& type)
{
    for (int index = 0; index < TypeCount; ++index) {
        if (Letters[index] == letter) {
            type = static_cast<ModuleType>(index);
            return true;
        }
    }
    type = ModuleType::None;
    return false;
}

const char* ModuleTypeHelper::ToString(ModuleType type)
{
    const int index = IndexOf(type);
    return index < 0 ? "Unknown" : Names[index];
}

const char* ModuleTypeHelper::ToAlias(ModuleType type)
{
    const int index = IndexOf(type);
    return index < 0 ? "" : Aliases[index];
}

bool ModuleTypeHelper::TryParse(int value, ModuleType& type)
{
    if (value < 0 || value >= TypeCount) {
        type = ModuleType::None;
        return false;
    }
    type = static_cast<ModuleType>(value);
    return true;
}

bool ModuleTypeHelper::TryParse(const char* text, ModuleType& type)
{
    // None and All are the same value, so this preset already means every type for the early
    // return. A caller can tell that from a failure only by the return value.
    type = ModuleType::None;
    if (text == nullptr || *text == '\0' || EqualsIgnoreCase(text, "all"))
        return true;

    if (std::strlen(text) == 1) {
        const char c = text[0];
        // Must come before the digit test: 7 lies past the last table value, 6, and would fail
        // there. Lower-case "w" is caught later by the alias loop.
        if (c == '7' || c == 'W') {
            type = ModuleType::B_7Buttons;
            return true;
        }
        // A digit is the enum value itself, so "3" is C_TBar. "8" fails here at once, without a
        // look at the names.
        if (c >= '0' && c <= '9')
            return TryParse(c - '0', type);
        if (TryParseLetter(c, type))
            return true;
    }

    // "10" arrives here as the alias of A_10Buttons and is not read as a number.
    for (int index = 0; index < TypeCount; ++index) {
        if (EqualsIgnoreCase(text, Names[index]) || EqualsIgnoreCase(text, Aliases[index])) {
            type = static_cast<ModuleType>(index);
            return true;
        }
    }
    if (EqualsIgnoreCase(text, "lever")) {
        type = ModuleType::C_TBar;
        return true;
    }
    if (EqualsIgnoreCase(text, "dial")) {
        type = ModuleType::D_Jog;
        return true;
    }
    type = ModuleType::None;
    return false;
}

ModuleType ModuleTypeHelper::Parse(const char* text)
{
    ModuleType type;
    // A null text is accepted by TryParse as every type, so the message below is built only from a
    // non-null one.
    if (!TryParse(text, type))
        throw DevireControllerException(ORU_SOURCE_INFO, std::string("ModuleType cannot parse ") + text);
    return type;
}

ModuleType ModuleTypeHelper::Parse(int value)
{
    ModuleType type;
    if (!TryParse(value, type))
        throw DevireControllerException(ORU_SOURCE_INFO, "ModuleType cannot parse " + std::to_string(value));
    return type;
}

} // namespace Oru::DevireController
