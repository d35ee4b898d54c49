// The notice that a new operating system must be installed; its accept runs a handler.
#pragma once

#include <QObject>

#include <functional>

namespace Oru::Quellan::Presentation {

class OSUpdatedNeededDialogViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ IsVisible NOTIFY visibleChanged)

public:
    // Hidden; publishes itself as "osUpdateNeededDialogViewModel" when a QML context is registered.
    OSUpdatedNeededDialogViewModel();

    // Stores the handler, then shows the notice.
    void Show(const std::function<void()>& onAccept);
    // Hides the notice, then calls the stored handler, which stays stored.
    Q_INVOKABLE void accept();
    bool IsVisible() const { return _visible; }
    void SetVisible(bool visible);

signals:
    void visibleChanged();

private:
    bool _visible = false;
    std::function<void()> _onAccept;
};

} // namespace Oru::Quellan::Presentation
