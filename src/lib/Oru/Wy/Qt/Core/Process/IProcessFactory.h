// The interface of the factory of registered child processes.
#pragma once

#include "Oru/Wy/Qt/Core/Process/ProcessForwardOutputMode.h"

#include <QString>

#include <memory>

namespace Oru::Wy::Qt::Core {

// Hands out child processes as shared IProcess pointers, so callers need not name the implementing
// class; the overloads differ only in how many settings the caller chooses.
class IProcess;

class IProcessFactory
{
public:
    virtual ~IProcessFactory() = default;

    virtual std::shared_ptr<IProcess> Create() = 0;
    virtual std::shared_ptr<IProcess> Create(ProcessForwardOutputMode mode) = 0;
    virtual std::shared_ptr<IProcess> Create(const QString& workingDirectory) = 0;
    // `withTimeOut` is the caller's choice only here; the other overloads leave it to the
    // implementation.
    virtual std::shared_ptr<IProcess> Create(ProcessForwardOutputMode mode, const QString& workingDirectory,
                                             bool withTimeOut) = 0;
};

} // namespace Oru::Wy::Qt::Core
