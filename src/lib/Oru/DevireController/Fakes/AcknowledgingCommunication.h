// A connection wrapper that acknowledges every command but the information request, as a module does.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Fakes {

// The fake bus's connections answer the information request and nothing
// else, so that every other command times out. Wrapped in this, a command
// is answered with its acknowledgement ([command][sub-command][02][AA][55]
// in a 64-byte report) on the next read; the information request and reads
// without a pending acknowledgement go to the wrapped connection.
//
// Not locked: the module's task queue writes and reads one at a time.
class AcknowledgingCommunication : public Communication::ICommunication
{
public:
    explicit AcknowledgingCommunication(std::unique_ptr<Communication::ICommunication> inner);

    void* GetHandle() const override;
    std::string GetName() const override;
    bool IsDevice(void* device) const override;
    int Write(const void* data, std::size_t length, int tries) override;
    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override;

    // A decorator for IController::ProtectedInitialize that wraps every arriving connection.
    static void Wrap(std::unique_ptr<Communication::ICommunication>& communication);

private:
    std::unique_ptr<Communication::ICommunication> _inner;
    // Empty when no acknowledgement is pending.
    std::vector<uint8_t> _acknowledgement;
};

} // namespace Oru::DevireController::Fakes
