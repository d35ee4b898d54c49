// The separator state of one hand-written JSON item list.
#pragma once

#include <ostream>

namespace Oru::DevireController {

// Made for each document, so that documents printed at the same time on
// several threads never share a counter.
class ItemList
{
public:
    // Writes ",\n" before every item but the first, then counts the item.
    std::ostream& Next(std::ostream& os)
    {
        if (_count != 0)
            os << ",\n";
        ++_count;
        return os;
    }
    void Reset() { _count = 0; }
    int Count() const { return _count; }

private:
    int _count = 0;
};

} // namespace Oru::DevireController
