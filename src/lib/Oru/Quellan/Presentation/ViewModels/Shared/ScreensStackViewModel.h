// The launcher's screen stack; keeps the last removed screen until its page is gone.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreensStackViewModel.h"

#include <deque>
#include <memory>

namespace Oru::Quellan::Presentation {

// Used on the Qt main thread only.
class ScreensStackViewModel : public IScreensStackViewModel
{
    Q_OBJECT

public:
    // Publishes itself as "screensStackViewModel" when a QML context is registered.
    ScreensStackViewModel();
    // Releases the screens without tearing them down.
    ~ScreensStackViewModel() override;

    // SetUp, then on top, then pushed.
    void Push(const std::shared_ptr<IScreensStackViewModelItem>& item) override;
    // The top's TearDown and removal (when there is one), the new item's SetUp, then replaced.
    void Replace(const std::shared_ptr<IScreensStackViewModelItem>& item) override;
    // On an empty stack nothing; otherwise the top's TearDown, its removal, then popped.
    void Pop() override;
    // Releases the removed screen 1 ms later, from the event loop.
    void eraseItemBeingDeleted() override;
    std::shared_ptr<IScreensStackViewModelItem> Current() const override;

private:
    // Moves the top into the removed-screen slot, releasing the one held before.
    void RemoveTop();

    std::deque<std::shared_ptr<IScreensStackViewModelItem>> _items;
    std::shared_ptr<IScreensStackViewModelItem> _itemBeingDeleted;
    // Tells a deferred release whether the stack still exists.
    std::shared_ptr<ScreensStackViewModel*> _alive;
};

} // namespace Oru::Quellan::Presentation
