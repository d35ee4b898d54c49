// An operating-system update stand-in that records its calls and answers from a script.
#pragma once

#include "Oru/Quellan/Domain/IOperatingSystemUpdate.h"
#include "Oru/Wy/Core/Network/IpAddress.h"

#include "support/FakeApplicationUpdateService.h"

#include <QTimer>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {

// Each call is recorded by name ("SetServerIp 10.0.0.5", "CheckForUpdate", "Install",
// "Cancel"). A name in `throwIn` makes that call throw std::runtime_error before it does
// anything.
class FakeOperatingSystemUpdate : public Oru::Quellan::Domain::IOperatingSystemUpdate
{
public:
    explicit FakeOperatingSystemUpdate(FakeAnswer answer = FakeAnswer::AtOnce) : answer(answer) {}

    void SetServerIp(const Oru::Wy::Core::IpAddress& address) override { Record("SetServerIp " + address.ToString()); }
    // Answers `needed`.
    void CheckForUpdate(const Oru::Quellan::Domain::UpdateCheckCallback& callback) override
    {
        Record("CheckForUpdate");
        const bool answerNow = needed;
        if (answer == FakeAnswer::AtOnce)
            callback(answerNow);
        else
            QTimer::singleShot(0, this, [callback, answerNow] { callback(answerNow); });
    }
    // Reports nothing; a test emits Error or ConnectionError itself.
    void Install() override { Record("Install"); }
    void Cancel() override { Record("Cancel"); }

    FakeAnswer answer;
    bool needed = false;
    std::set<std::string> throwIn;
    std::vector<std::string> calls;

private:
    void Record(const std::string& call)
    {
        calls.push_back(call);
        const std::string name = call.substr(0, call.find(' '));
        if (throwIn.count(name) != 0)
            throw std::runtime_error(name + " failed");
    }
};

} // namespace Oru::Testing
