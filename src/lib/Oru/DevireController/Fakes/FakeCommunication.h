// The connection of a simulated module: answers the information request with its record, then stays silent.
#pragma once

#include "Oru/DevireController/Communication/ICommunication.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Fakes {

// Not locked: the module's task queue calls Write and Read one at a time.
class FakeCommunication : public Communication::ICommunication
{
public:
    // Stands in for the time-out of a read that has nothing to give.
    using WaitFunction = std::function<void(std::chrono::milliseconds)>;

    // The reply read after the first write: [04][00][16] and the record.
    // `arrivalNumber` is held by the handle; an empty `wait` sleeps.
    FakeCommunication(int arrivalNumber, const Tessolan::ModuleInfoTessolan& record, WaitFunction wait = {});
    ~FakeCommunication() override;

    // The address of the int that holds the arrival number.
    void* GetHandle() const override;
    // "Fake"
    std::string GetName() const override;
    bool IsDevice(void* device) const override;
    // More than 64 bytes: -8; a request not yet read: -6; else the length.
    int Write(const void* data, std::size_t length, int tries) override;
    // The information reply once a request was written, the first time only.
    // Otherwise waits `timeoutMs` (not at all for 0 or less) and answers 0,
    // `data` untouched.
    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override;

    static std::vector<uint8_t> BuildInformationReply(const Tessolan::ModuleInfoTessolan& record);

private:
    std::string _name = "Fake";
    std::unique_ptr<int> _deviceHandle;
    std::vector<uint8_t> _request;
    std::vector<uint8_t> _reply;
    bool _requestWritten = false;
    WaitFunction _wait;
};

} // namespace Oru::DevireController::Fakes
