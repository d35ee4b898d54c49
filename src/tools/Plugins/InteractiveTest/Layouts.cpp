// Selecting the current icon layout by index, name or step.
#include "InteractiveTest/Layouts.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace Oru::DevireController::Sample {

// Keeps the current layout as an index into the list, which the selecting methods change. An index
// outside the list is stored as given and makes Current() throw.
void Layouts::Enumerate(const std::function<bool(int index, std::string name)>& callback) const
{
    for (std::size_t i = 0; i < _layouts.size(); ++i)
        callback(static_cast<int>(i), _layouts[i]->GetName());
}

bool Layouts::SetCurrentIndex(int index)
{
    if (_layouts.empty() || index == _current)
        return false;
    _current = index;
    return true;
}

bool Layouts::SetCurrent(const char* text)
{
    if (!text || !*text)
        return false;
    // Digits are tried as an index first: with three layouts "2" selects the last, while "7" goes
    // on to the name search.
    if (std::isdigit(static_cast<unsigned char>(*text))) {
        const unsigned long number = std::strtoul(text, nullptr, 10);
        if (number < _layouts.size())
            return SetCurrentIndex(static_cast<int>(number));
    }
    for (std::size_t i = 0; i < _layouts.size(); ++i) {
        if (strcasecmp(text, _layouts[i]->GetName()) == 0)
            return SetCurrentIndex(static_cast<int>(i));
    }
    return false;
}

bool Layouts::Next()
{
    if (_layouts.empty())
        return false;
    // With three layouts the index runs 0, 1, 2, 0; a single layout stays current and still gives
    // true.
    _current = _current + 1 >= static_cast<int>(_layouts.size()) ? 0 : _current + 1;
    return true;
}

} // namespace Oru::DevireController::Sample
