// The base of every start-up step: remembers that the step has succeeded once.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/IInitializable.h"

namespace Oru::Wy::Qt::Core {

class InitializableBase : public IInitializable
{
    Q_OBJECT

public:
    // Its own Initialized() sets the flag before any receiver connected later runs.
    explicit InitializableBase(QObject* parent = nullptr);

    // True from the first Initialized() on, never cleared.
    bool IsInitialized() const override;

private slots:
    void OnInitialized();

private:
    bool _initialized = false;
};

} // namespace Oru::Wy::Qt::Core
