// An operating-system update stand-in that records its calls and answers from a script.
#pragma once

#include "Oru/Quellan/Domain/IOperatingSystemUpdate.h"
#include "Oru/Wy/Core/Network/IpAddress.h"

#include "support/ScriptedCalls.h"

#include <string>

namespace Oru::Testing {

// Calls are recorded as "SetServerIp 10.0.0.5", "CheckForUpdate", "Install", "Cancel".
class FakeOperatingSystemUpdate : public Oru::Quellan::Domain::IOperatingSystemUpdate, public ScriptedCalls
{
public:
    explicit FakeOperatingSystemUpdate(FakeAnswer answer = FakeAnswer::AtOnce) : ScriptedCalls(answer) {}

    void SetServerIp(const Oru::Wy::Core::IpAddress& address) override { Record("SetServerIp " + address.ToString()); }
    // Answers `needed`.
    void CheckForUpdate(const Oru::Quellan::Domain::UpdateCheckCallback& callback) override
    {
        Record("CheckForUpdate");
        const bool answerNow = needed;
        Deliver(this, [callback, answerNow] { callback(answerNow); });
    }
    // Reports nothing; a test emits Error or ConnectionError itself.
    void Install() override { Record("Install"); }
    void Cancel() override { Record("Cancel"); }

    bool needed = false;
};

} // namespace Oru::Testing
