// The launcher's screens on a stack, as the QML stack view follows them.
#pragma once

#include "Oru/Quellan/Presentation/ViewModels/Shared/IScreensStackViewModelItem.h"

#include <QObject>

#include <memory>

namespace Oru::Quellan::Presentation {

class IScreensStackViewModel : public QObject
{
    Q_OBJECT

public:
    virtual void Push(const std::shared_ptr<IScreensStackViewModelItem>& item) = 0;
    virtual void Replace(const std::shared_ptr<IScreensStackViewModelItem>& item) = 0;
    virtual void Pop() = 0;
    // Called by the page once the view has removed it.
    Q_INVOKABLE virtual void eraseItemBeingDeleted() = 0;
    // The top, or null on an empty stack.
    virtual std::shared_ptr<IScreensStackViewModelItem> Current() const = 0;

signals:
    void pushed(QObject* screenViewModel);
    void replaced(QObject* screenViewModel);
    void popped();
};

} // namespace Oru::Quellan::Presentation
