// The workbench's list of icon layouts and the current one.
#pragma once

#include "InteractiveTest/IconLayout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Sample {

// The owner fills and indexes the list directly.
class Layouts
{
public:
    // Once per layout in list order; the callback's result is not used.
    void Enumerate(const std::function<bool(int index, std::string name)>& callback) const;
    // False, changing nothing, for an empty list or the current index; no range check.
    bool SetCurrentIndex(int index);
    // A number below the list size selects by index, any other text by name
    // without regard to case; false for a null or empty text or no match.
    bool SetCurrent(const char* text);
    // The following layout, after the last the first; false for an empty list.
    bool Next();

    const std::shared_ptr<IconLayout>& Current() const { return _layouts.at(static_cast<std::size_t>(_current)); }

    std::vector<std::shared_ptr<IconLayout>> _layouts;
    int _current = 0;
};

} // namespace Oru::DevireController::Sample
