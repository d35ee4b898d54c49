// The module kinds, their letters, names and alternative words.
#pragma once

#include <string>

namespace Oru::DevireController::Vorduc {

// The value travels in one byte; 0xFF is no type (unidentified, or every type in a selection).
enum class ModuleType : int
{
    A_10Buttons = 0,
    G_10Buttons = 1,
    B_7Buttons = 2,
    C_TBar = 3,
    D_Jog = 4,
    E_10Buttons = 5,
    F_4Buttons = 6,
    Unknown = 7,
    All = 0xFF,
};

class ModuleTypeHelper
{
public:
    // 'U' for a value outside 0 to 9; types 8 and 9 give the NUL character.
    static char ToLetter(ModuleType type);
    // Upper-case letters only; the NUL character gives type 8.
    static bool TryParseLetter(char letter, ModuleType& type);
    // The empty text for a value outside 0 to 9.
    static const char* ToString(ModuleType type);
    // A null or empty text, "all" and "_all" select every type (0xFF).
    static bool TryParse(const char* text, ModuleType& type);
    // Throws std::invalid_argument "ModuleType cannot parse <text>".
    static ModuleType Parse(const char* text);
    // Up to four hexadecimal digits after the first two characters ("0x"); an id
    // shorter than two characters throws std::out_of_range.
    static bool TryParseModuleId(const std::string& id, ModuleType& type);

    static const char _letters[10];
    static const char* const _names[10];
};

} // namespace Oru::DevireController::Vorduc
