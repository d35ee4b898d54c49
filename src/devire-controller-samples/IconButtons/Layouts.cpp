// The keycaps sample's layouts in order and the step to the next one.
#include "IconButtons/Layouts.h"

#include "IconButtons/AnotherLayout.h"
#include "IconButtons/EmptyLayout.h"
#include "IconButtons/LegacyLayout.h"

namespace Oru::DevireController::Sample {

// Fills a fixed list of three layouts whose positions are the indexes that Enumerate reports,
// SetCurrentIndex stores and Next advances; Current() reads the list at the stored index.
Layouts::Layouts()
    : _layouts{std::make_shared<LegacyLayout>(), std::make_shared<EmptyLayout>(), std::make_shared<AnotherLayout>()}
{
}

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

bool Layouts::Next()
{
    if (_layouts.empty())
        return false;
    // With three layouts the index runs 0, 1, 2 and then back to 0, because 2 + 1 reaches the
    // size.
    _current = _current + 1 >= static_cast<int>(_layouts.size()) ? 0 : _current + 1;
    return true;
}

} // namespace Oru::DevireController::Sample
