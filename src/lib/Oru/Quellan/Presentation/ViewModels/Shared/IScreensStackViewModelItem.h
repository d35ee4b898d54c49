// One screen as the screen stack sees it.
#pragma once

#include <QObject>

#include <string>

namespace Oru::Quellan::Presentation {

class IScreensStackViewModelItem : public QObject
{
public:
    // Before the screen is on the stack.
    virtual void SetUp() = 0;
    // While the screen is still the top.
    virtual void TearDown() = 0;
    // The screen's name.
    virtual std::string ToString() = 0;
};

} // namespace Oru::Quellan::Presentation
