// The operations every string collection derives from its enumeration.
#include "Oru/Wy/Core/IStringReadOnlyCollection.h"

namespace Oru::Wy::Core {

// Builds offset enumeration, counting, searching and map filling on the one-argument Enumerate,
// whose callback returns true to go on and false to stop.
void IStringReadOnlyCollection::Enumerate(int start, const EnumerateCallback& callback) const
{
    Enumerate([start, &callback](int index, std::string_view text) {
        // With start 2, indexes 0 and 1 are passed over and index 2 reaches the callback as 0.
        return index < start || callback(index - start, text);
    });
}

int IStringReadOnlyCollection::Count() const
{
    int count = 0;
    Enumerate([&count](int, std::string_view) {
        ++count;
        return true;
    });
    return count;
}

bool IStringReadOnlyCollection::Exists(std::string_view text) const
{
    return IndexOf(text) != -1;
}

int IStringReadOnlyCollection::IndexOf(std::string_view text) const
{
    int found = -1;
    Enumerate([&found, text](int index, std::string_view candidate) {
        if (candidate != text)
            return true;
        // Stopping at the first match gives the lowest index among duplicates.
        found = index;
        return false;
    });
    return found;
}

void IStringReadOnlyCollection::Insert(std::map<std::string, int>& map) const
{
    Enumerate([&map](int index, std::string_view text) {
        // Overwrites, so a repeated text keeps its last index, unlike IndexOf.
        map[std::string(text)] = index;
        return true;
    });
}

} // namespace Oru::Wy::Core
