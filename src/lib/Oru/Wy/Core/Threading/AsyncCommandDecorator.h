// An asynchronous command that runs another one and passes its completion on.
#pragma once

#include "Oru/Wy/Core/Threading/IAsyncCommand.h"

#include <QObject>

#include <memory>

namespace Oru::Wy::Core {

class AsyncCommandDecorator : public QObject, public IAsyncCommand
{
    Q_OBJECT

public:
    // Throws PreCondition for a null command. The decorator's Event re-emits the
    // decorated command's completion with the same arguments: its sender is the
    // decorated command.
    explicit AsyncCommandDecorator(const std::shared_ptr<IAsyncCommand>& command);
    ~AsyncCommandDecorator() override;

    void Execute() override;

private:
    std::shared_ptr<IAsyncCommand> _command;
};

} // namespace Oru::Wy::Core
