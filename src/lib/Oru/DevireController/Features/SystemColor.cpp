// System colour names, aliases and parsing.
#include "Oru/DevireController/Features/SystemColor.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/Wy/Core/AsciiCompare.h"
#include "Oru/Wy/Core/SourceInfo.h"

#include <cstring>
#include <iterator>
#include <string>

namespace Oru::DevireController::Features {

namespace {

using Oru::Wy::Core::EqualsIgnoreCase;

// Indexed by the colour's value.
constexpr const char* Names[] = {"Black", "White",  "Red",      "Green",       "Blue", "Pink",
                                 "DeepPurple", "Cyan", "Teal",  "Lime",        "Yellow", "Orange",
                                 "Playlist", "NetPlaylist", "Any", "Blinking", "Custom", "Unknown"};
// Entry for entry parallel to Names, so "r" at index 2 means Red. Aliases are only parsed;
// ToString returns the long names.
constexpr const char* Aliases[] = {"off", "on", "r", "g", "b", "pink", "purple", "c", "t",
                                   "l", "y", "o", "pl", "netPl", "any", "blink", "user", "?"};
// Compares the lengths only; keeping the order of both tables and of the enum in step is up to
// whoever adds a colour.
static_assert(std::size(Names) == std::size(Aliases));
constexpr int NameCount = static_cast<int>(std::size(Names));

} // namespace

const char* SystemColorHelper::ToString(SystemColor color)
{
    // The enum's underlying type is int, so a cast can produce a value without an enumerator;
    // hence the range check before indexing.
    const int value = static_cast<int>(color);
    if (value < 0 || value >= NameCount)
        return "Unknown";
    return Names[value];
}

bool SystemColorHelper::TryParse(int value, SystemColor& color)
{
    // NameCount is 18, so 17 (Unknown) is accepted while -1 and 18 fail.
    if (value < 0 || value >= NameCount) {
        color = SystemColor::Custom;
        return false;
    }
    color = static_cast<SystemColor>(value);
    return true;
}

bool SystemColorHelper::TryParse(const char* text, SystemColor& color)
{
    // Stored up front so that every failing path below leaves Custom behind.
    color = SystemColor::Custom;
    if (text == nullptr || *text == '\0')
        return false;
    // Only one digit counts as a number: "7" gives Cyan, but "12" goes on to the name search and
    // fails there.
    if (std::strlen(text) == 1 && text[0] >= '0' && text[0] <= '9')
        return TryParse(text[0] - '0', color);
    for (int value = 0; value < NameCount; ++value) {
        // "custom" and "user" match index 16 and succeed with the same colour that a failure
        // stores, so callers must look at the returned bool and not at the colour.
        if (EqualsIgnoreCase(text, Names[value]) || EqualsIgnoreCase(text, Aliases[value])) {
            color = static_cast<SystemColor>(value);
            return true;
        }
    }
    return false;
}

SystemColor SystemColorHelper::Parse(const char* text)
{
    // Needs no initial value, as TryParse stores a colour on success and on failure alike.
    SystemColor color;
    if (!TryParse(text, color))
        throw DevireControllerException(ORU_SOURCE_INFO,
                                        std::string("SystemColor cannot parse ") + (text == nullptr ? "" : text));
    return color;
}

SystemColor SystemColorHelper::Parse(int value)
{
    SystemColor color;
    if (!TryParse(value, color))
        throw DevireControllerException(ORU_SOURCE_INFO, "SystemColor cannot parse " + std::to_string(value));
    return color;
}

std::ostream& operator<<(std::ostream& stream, SystemColor color)
{
    return stream << SystemColorHelper::ToString(color);
}

} // namespace Oru::DevireController::Features
