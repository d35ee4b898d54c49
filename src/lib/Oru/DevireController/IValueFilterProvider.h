// The filter that turns a raw dial or lever reading into the value a program sees.
#pragma once

namespace Oru::DevireController {

// Implemented by the controller for the dial and for the lever.
class IValueFilterProvider
{
public:
    virtual ~IValueFilterProvider() = default;

    virtual int GetFilteredValue(int value) const = 0;
};

} // namespace Oru::DevireController
