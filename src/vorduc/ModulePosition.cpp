// Position letters and names.
#include "vorduc/ModulePosition.h"

namespace Oru::DevireController::Vorduc {

// Converts a mounting position between its bit set, its three letters and its display name.
// Parsing starts from the empty set and adds a bit for T, L and I, while B, R and E are only
// checked. "TLE" gives 8 | 4 = 12, which the other two methods turn into "TLE" and "TopLeft
// extern".
bool ModulePositionHelper::TryParseLetters(const char* letters, ModulePosition& position)
{
    position = ModulePosition::BottomRightExtern;
    if (letters == nullptr)
        return false;
    if (letters[0] == 'T')
        position = position | ModulePosition::Top;
    else if (letters[0] != 'B')
        return false;
    // In a shorter text the terminator fails the check here or at the third letter, so nothing
    // behind it is read.
    if (letters[1] == 'L')
        position = position | ModulePosition::Left;
    else if (letters[1] != 'R')
        return false;
    if (letters[2] == 'I') {
        position = position | ModulePosition::Internal;
        return true;
    }
    return letters[2] == 'E';
}

std::string ModulePositionHelper::GetLetters(ModulePosition position)
{
    std::string letters;
    letters += HasFlag(position, ModulePosition::Top) ? 'T' : 'B';
    letters += HasFlag(position, ModulePosition::Left) ? 'L' : 'R';
    letters += HasFlag(position, ModulePosition::Internal) ? 'I' : 'E';
    return letters;
}

std::string ModulePositionHelper::GetName(ModulePosition position)
{
    std::string name = HasFlag(position, ModulePosition::Top) ? "Top" : "Bottom";
    name += HasFlag(position, ModulePosition::Left) ? "Left" : "Right";
    if (!HasFlag(position, ModulePosition::Internal))
        name += " extern";
    return name;
}

} // namespace Oru::DevireController::Vorduc
