// The launcher's screen stack; keeps the last removed screen until its page is gone.
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreensStackViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include <QQmlContext>
#include <QTimer>

namespace Oru::Quellan::Presentation {

// Keeps the screens in a deque whose back is the top, and signals a change to the view only after
// the deque has changed. A removed screen moves into a single slot, so it outlives its removal
// while its page may still use it. _alive is owned by this object alone, so a timer that fires
// after the stack is gone fails to lock it and does nothing.
ScreensStackViewModel::ScreensStackViewModel() : _alive(std::make_shared<ScreensStackViewModel*>(this))
{
    if (QQmlContext* context = Oru::Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty("screensStackViewModel", this);
}

ScreensStackViewModel::~ScreensStackViewModel()
{
    _itemBeingDeleted.reset();
    _items.clear();
}

void ScreensStackViewModel::Push(const std::shared_ptr<IScreensStackViewModelItem>& item)
{
    item->SetUp();
    _items.push_back(item);
    emit pushed(item.get());
}

void ScreensStackViewModel::Replace(const std::shared_ptr<IScreensStackViewModelItem>& item)
{
    if (Current())
        RemoveTop();
    item->SetUp();
    _items.push_back(item);
    emit replaced(item.get());
}

void ScreensStackViewModel::Pop()
{
    if (!Current())
        return;
    RemoveTop();
    emit popped();
}

void ScreensStackViewModel::eraseItemBeingDeleted()
{
    std::weak_ptr<ScreensStackViewModel*> alive = _alive;
    QTimer::singleShot(1, Qt::PreciseTimer, [alive] {
        if (const auto stack = alive.lock())
            (*stack)->_itemBeingDeleted.reset();
    });
}

std::shared_ptr<IScreensStackViewModelItem> ScreensStackViewModel::Current() const
{
    if (_items.empty())
        return nullptr;
    return _items.back();
}

// The stack must not be empty; both callers check Current() first.
void ScreensStackViewModel::RemoveTop()
{
    const std::shared_ptr<IScreensStackViewModelItem> top = Current();
    top->TearDown();
    // The slot takes its share before pop_back, which therefore cannot destroy the screen.
    _itemBeingDeleted = top;
    _items.pop_back();
}

} // namespace Oru::Quellan::Presentation
