// The kinds of control module, and their letters, names and parsing.
#pragma once

#include <cstdint>
#include <string>

namespace Oru::DevireController {

enum class ModuleType : uint16_t
{
    A_10Buttons = 0,
    G_10ButtonsV2 = 1,
    B_7Buttons = 2,
    C_TBar = 3,
    D_Jog = 4,
    E_10Buttons = 5,
    F_4Buttons = 6,
    // No module; where a filter is meant, every type.
    None = 0xFFFF,
    All = 0xFFFF,
};

class ModuleTypeHelper
{
public:
    ModuleTypeHelper() = delete;

    // Reads at most four hexadecimal characters after the "0x" of a USB
    // product string; only 0xFFFF fails. Throws std::out_of_range for a
    // text shorter than two characters.
    static bool TryParseModuleId(const std::string& text, ModuleType& type);

    // 'U' for a value outside the table.
    static char ToLetter(ModuleType type);
    // Upper-case letters only.
    static bool TryParseLetter(char letter, ModuleType& type);
    // "Unknown" for a value outside the table.
    static const char* ToString(ModuleType type);
    // The short name users may type ("10", "W", "Tbar"...); empty outside the table.
    static const char* ToAlias(ModuleType type);

    static bool TryParse(int value, ModuleType& type);
    // A type as users write it: letter, digit, name, alias, "lever" or
    // "dial"; a null or empty text and "all" mean every type.
    static bool TryParse(const char* text, ModuleType& type);
    static ModuleType Parse(const char* text);
    static ModuleType Parse(int value);
};

} // namespace Oru::DevireController
