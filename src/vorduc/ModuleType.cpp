// Module kind letters, names and the words that select a kind.
#include "vorduc/ModuleType.h"

#include <strings.h>

#include <cctype>
#include <stdexcept>

namespace Oru::DevireController::Vorduc {

namespace {

// Converts module types to and from letters, names and option words. A type's value is its index
// into both the letter and the name table, so the tables must keep the enumeration's order. Text
// is tried as a letter, then as a name, then as an alias, while a module id carries the type in
// hexadecimal digits. The Try parsers report success by their return value and set the type even
// when they fail.
struct Alias
{
    const char* word;
    ModuleType type;
};

// Words of the device option and the help text, beside the names and letters.
const Alias aliases[] = {
    {"10", ModuleType::G_10Buttons},      {"7", ModuleType::B_7Buttons},        {"E-10Keys", ModuleType::C_TBar},
    {"Tbar", ModuleType::C_TBar},         {"reserved6", ModuleType::E_10Buttons}, {"reserved7", ModuleType::F_4Buttons},
    {"F-4Keys", ModuleType::Unknown},     {"Jog", ModuleType::D_Jog},           {"_all", ModuleType::All},
};

// Leaves `type` alone when no word matches, so the All that TryParse stored beforehand stands.
bool FindAlias(const char* text, ModuleType& type)
{
    for (const auto& alias : aliases) {
        if (strcasecmp(text, alias.word) == 0) {
            type = alias.type;
            return true;
        }
    }
    return false;
}

} // namespace

const char ModuleTypeHelper::_letters[10] = {'A', 'G', 'B', 'C', 'D', 'E', 'F', 'U', '\0', '\0'};
const char* const ModuleTypeHelper::_names[10] = {"A_10Buttons", "G_10Buttons", "B_7Buttons", "C_TBar",  "D_Jog",
                                                  "E_10Buttons", "F_4Buttons",  "Unknown",    "Unknown", "Unknown"};

char ModuleTypeHelper::ToLetter(ModuleType type)
{
    const int value = static_cast<int>(type);
    return value >= 0 && value < 10 ? _letters[value] : 'U';
}

bool ModuleTypeHelper::TryParseLetter(char letter, ModuleType& type)
{
    type = ModuleType::All;
    for (int i = 0; i < 9; ++i) {
        if (letter == _letters[i]) {
            type = static_cast<ModuleType>(i);
            return true;
        }
    }
    return false;
}

const char* ModuleTypeHelper::ToString(ModuleType type)
{
    const int value = static_cast<int>(type);
    return value >= 0 && value < 10 ? _names[value] : "";
}

// Names match in either case but letters in upper case only: "b_7buttons" gives type 2, while "b"
// matches nothing and fails.
bool ModuleTypeHelper::TryParse(const char* text, ModuleType& type)
{
    type = ModuleType::All;
    if (text == nullptr || *text == '\0' || strcasecmp(text, "all") == 0)
        return true;
    // A single character that is no letter goes on to the aliases, which is how "7" reaches
    // B_7Buttons.
    if (text[1] == '\0') {
        for (int i = 0; i < 10; ++i) {
            if (text[0] == _letters[i]) {
                type = static_cast<ModuleType>(i);
                return true;
            }
        }
    }
    for (int i = 0; i < 10; ++i) {
        if (strcasecmp(text, _names[i]) == 0) {
            type = static_cast<ModuleType>(i);
            return true;
        }
    }
    return FindAlias(text, type);
}

ModuleType ModuleTypeHelper::Parse(const char* text)
{
    ModuleType type;
    // Null never gets as far as the message, because TryParse accepts it as All.
    if (!TryParse(text, type))
        throw std::invalid_argument(std::string("ModuleType cannot parse ") + text);
    return type;
}

bool ModuleTypeHelper::TryParseModuleId(const std::string& id, ModuleType& type)
{
    // The id "0x0005" leaves the digits "0005", value 5, hence E_10Buttons.
    const std::string digits = id.substr(2, 4);
    std::size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i])))
        ++i;
    int number = 0;
    for (; i < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
        number = number * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    // Four digits can exceed the named types, so the caller may receive a value without an
    // enumerator; 0xFF alone counts as failure.
    type = static_cast<ModuleType>(number);
    return number != 0xFF;
}

} // namespace Oru::DevireController::Vorduc
