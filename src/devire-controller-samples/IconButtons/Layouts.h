// The keycaps sample's list of icon layouts and the current one.
#pragma once

#include "IconButtons/IconLayout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Sample {

// The owner indexes the list directly.
class Layouts
{
public:
    // Legacy, Empty, Another; the first current.
    Layouts();

    // Once per layout in list order; the callback's result is not used.
    void Enumerate(const std::function<bool(int index, std::string name)>& callback) const;
    // False, changing nothing, for an empty list or the current index; no range check.
    bool SetCurrentIndex(int index);
    // The following layout, after the last the first; false for an empty list.
    bool Next();

    const std::shared_ptr<IconLayout>& Current() const { return _layouts.at(static_cast<std::size_t>(_current)); }

    std::vector<std::shared_ptr<IconLayout>> _layouts;
    int _current = 0;
};

} // namespace Oru::DevireController::Sample
