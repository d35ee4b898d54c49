// Key-state names and letters.
#include "Oru/DevireController/Features/KeyState.h"

#include <cstring>
#include <iterator>

namespace Oru::DevireController::Features {

namespace {
// The position in both tables is the numeric value of the state, so a new state needs an entry at
// the same place in each.
constexpr const char* Names[] = {"Unknown", "Released", "JustPressed", "Hold", "JustReleased"};
// The literal also holds a terminating zero, so bounds come from the count of names and not from
// this array's size.
constexpr char Letters[] = "? PHR";
constexpr unsigned int StateCount = static_cast<unsigned int>(std::size(Names));
} // namespace

const char* KeyStateHelper::GetString(unsigned int state)
{
    return state < StateCount ? Names[state] : "";
}

char KeyStateHelper::ToLetter(KeyState state)
{
    const auto value = static_cast<unsigned int>(state);
    return value < StateCount ? Letters[value] : '~';
}

bool KeyStateHelper::TryParse(char letter, KeyState& state)
{
    state = KeyState::Unknown;
    // Stopping at the count keeps a zero character from matching the terminator; 'H' matches at 3
    // and gives Hold.
    for (unsigned int value = 0; value < StateCount; ++value) {
        if (Letters[value] == letter) {
            state = static_cast<KeyState>(value);
            return true;
        }
    }
    return false;
}

} // namespace Oru::DevireController::Features
