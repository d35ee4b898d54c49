// One flash packet's command transaction, reporting its reply or its failure through signals.
#pragma once

#include "Oru/DevireController/Features/Jobs/CommandResult.h"

#include <QObject>

#include <string>

namespace Oru::DevireController::Features {

// Made for one packet and dropped once its outcome is known. Exactly one of
// Finished and Failed follows Execute: inside Execute when no transaction
// could be started, otherwise on the thread that waits for the future that
// Execute appended to its write pass.
class ICommandProtocol : public QObject
{
    Q_OBJECT

public:
    ~ICommandProtocol() override = default;

    // The identity of the module connection the command goes to, for log lines.
    virtual std::string GetId() const = 0;
    virtual void Execute(int timeoutMs) = 0;

signals:
    // The reply as the transaction stored it: the module's report, or the five acknowledgement bytes.
    void Finished(Oru::DevireController::Features::CommandResult data);
    void Failed();
};

} // namespace Oru::DevireController::Features
