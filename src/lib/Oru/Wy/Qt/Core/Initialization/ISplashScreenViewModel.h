// What a program tells the splash screen.
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/IInitializable.h"

#include <QString>

#include <memory>

namespace Oru::Wy::Qt::Core {

class ISplashScreenViewModel
{
public:
    virtual ~ISplashScreenViewModel() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    // The splash screen closes when this sequence succeeds or fails.
    virtual void SetInitializationSequence(const std::shared_ptr<IInitializable>& sequence) = 0;
    virtual void SetVersion(const QString& version) = 0;
    virtual void SetMessage(const QString& message) = 0;
};

} // namespace Oru::Wy::Qt::Core
