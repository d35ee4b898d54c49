// A screen that shows itself and goes away.
#pragma once

namespace Oru::Quellan::Presentation {

class IScreenViewModel
{
public:
    virtual ~IScreenViewModel() = default;

    virtual void Display() = 0;
    virtual void Close() = 0;
};

} // namespace Oru::Quellan::Presentation
