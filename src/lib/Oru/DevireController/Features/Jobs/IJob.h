// A flash job: a queue of packets sent one per write pass, finishing through its signals.
#pragma once

#include "Oru/DevireController/Features/Jobs/JobStatus.h"

#include <QObject>

#include <cstdint>
#include <future>
#include <vector>

namespace Oru::DevireController::Communication {
class ICommunicationProtocol;
}

namespace Oru::DevireController::Features {

// Driven by one thread at a time, the thread of its owner's write passes.
// The signals are emitted on the thread that waits for the passes' futures
// (inside Process when a packet could not be started at all); connect to
// them directly.
class IJob : public QObject
{
    Q_OBJECT

public:
    ~IJob() override = default;

    // True once nothing is in flight and nothing is left to send.
    virtual bool IsDone() const = 0;
    // Advances the job by at most one packet. `futures` are the current write
    // pass's; the caller must wait on every future the call appended.
    virtual void Process(Communication::ICommunicationProtocol& protocol, std::vector<std::future<void>>& futures) = 0;

signals:
    // Emitted once per job.
    void Finished(Oru::DevireController::Features::JobStatus status);
    // One acknowledged packet: its sector in the upper 16 bits, its byte offset in the lower 16.
    void Progress(uint32_t index);
};

} // namespace Oru::DevireController::Features
