// Module position letters and names.
#include "Oru/DevireController/ModulePosition.h"

namespace Oru::DevireController {

bool ModulePositionHelper::TryParseLetters(const char* letters, ModulePosition& position)
{
    position = ModulePosition::BottomRightExternal;
    if (letters == nullptr)
        return false;
    // Each pair: the letter that sets the flag, the letter that leaves it clear.
    struct Choice
    {
        char set;
        char clear;
        ModulePosition flag;
    };
    constexpr Choice choices[] = {
        {'T', 'B', ModulePosition::Top},
        {'L', 'R', ModulePosition::Left},
        {'I', 'E', ModulePosition::Internal},
    };
    // A terminating NUL mismatches, so a short text is never read past its end.
    for (int i = 0; i < 3; ++i) {
        const char letter = letters[i];
        if (letter == choices[i].set)
            position = position | choices[i].flag;
        else if (letter != choices[i].clear)
            return false;
    }
    return true;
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

std::ostream& operator<<(std::ostream& stream, ModulePosition position)
{
    return stream << ModulePositionHelper::GetLetters(position);
}

} // namespace Oru::DevireController
