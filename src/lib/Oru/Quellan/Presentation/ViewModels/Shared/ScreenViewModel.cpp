// The base of the launcher's screens: shows itself on the stack and goes away.
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreenViewModel.h"

namespace Oru::Quellan::Presentation {

ScreenViewModel::ScreenViewModel(IScreensStackViewModel& stack) : _stack(stack) {}

void ScreenViewModel::Display()
{
    _stack.Push(shared_from_this());
}

void ScreenViewModel::Close()
{
    _stack.Pop();
}

} // namespace Oru::Quellan::Presentation
