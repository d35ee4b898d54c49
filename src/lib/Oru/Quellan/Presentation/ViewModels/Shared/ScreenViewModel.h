// The base of the launcher's screens: shows itself on the stack and goes away.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreenViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreensStackViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreensStackViewModelItem.h"

#include <QString>

#include <memory>

namespace Oru::Quellan::Presentation {

// Must be owned by a std::shared_ptr made with std::make_shared: Display hands the stack
// a shared pointer to the screen (std::bad_weak_ptr otherwise).
class ScreenViewModel : public IScreensStackViewModelItem,
                        public IScreenViewModel,
                        public std::enable_shared_from_this<ScreenViewModel>
{
    Q_OBJECT
    // The URL of the QML file that renders the screen.
    Q_PROPERTY(QString component READ component CONSTANT)

public:
    // `stack` must outlive the screen.
    explicit ScreenViewModel(IScreensStackViewModel& stack);

    void SetUp() override {}
    void TearDown() override {}
    // Pushes this screen.
    void Display() override;
    // Pops the top, whichever screen that is.
    void Close() override;
    virtual QString component() const = 0;

    Q_INVOKABLE void close() { Close(); }

private:
    IScreensStackViewModel& _stack;
};

} // namespace Oru::Quellan::Presentation
