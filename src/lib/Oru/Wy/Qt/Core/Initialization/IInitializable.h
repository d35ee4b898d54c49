// The interface of one start-up step, which reports its outcome by signal.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/InitializationError.h"

#include <QObject>

#include <memory>
#include <string>

namespace Oru::Wy::Qt::Core {

// Belongs to the thread that created it; a step that finishes later emits there.
class IInitializable : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the step; exactly one of the two signals follows, inside the call or later.
    virtual void Initialize() = 0;
    // The step's name in log lines and on the splash screen.
    virtual std::string ToString() const = 0;
    virtual bool IsInitialized() const = 0;

signals:
    void Initialized();
    void InitializationFailed(const std::shared_ptr<InitializationError>& initializationError);
};

} // namespace Oru::Wy::Qt::Core
