// An application update service stand-in (the versions too) that answers from a script.
#pragma once

#include "Oru/Quellan/Domain/IApplicationUpdateService.h"
#include "Oru/Wy/Core/Network/IpAddress.h"
#include "Oru/Wy/Core/Version.h"

#include <QTimer>

#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {

// How a scripted stand-in delivers its answers.
enum class FakeAnswer
{
    // Inside the call.
    AtOnce,
    // On the next turn of the event loop, as the real services do.
    NextTurn
};

// Each call is recorded by name ("CheckConnection", "InitUpdate 10.0.0.5", ...). A name in
// `throwIn` makes that call throw std::runtime_error before it does anything.
class FakeApplicationUpdateService : public Oru::Quellan::Domain::IApplicationUpdateService
{
public:
    using Version = Oru::Wy::Core::Version;

    explicit FakeApplicationUpdateService(FakeAnswer answer = FakeAnswer::AtOnce) : answer(answer) {}

    // Emits VersionsChanged.
    void SyncInstalled() override
    {
        Record("SyncInstalled");
        Deliver([this] { emit VersionsChanged(); });
    }
    // Takes the offered versions as the available ones, emits VersionsChanged, calls `done`.
    void SyncAvailable(const std::function<void()>& done) override
    {
        Record("SyncAvailable");
        Deliver([this, done] {
            availableApp = offeredApp;
            availableOs = offeredOs;
            emit VersionsChanged();
            if (done)
                done();
        });
    }
    bool HasApplication() override { return hasApplication; }
    Version InstalledOsVersion() override { return installedOs; }
    Version AvailableOsVersion() override { return availableOs; }
    Version InstalledAppVersion() override { return installedApp; }
    Version AvailableAppVersion() override { return availableApp; }

    // Answers the next scripted reachability, or `reachable` once the script is used up.
    void CheckConnection(const std::function<void(bool)>& done) override
    {
        Record("CheckConnection");
        bool answerNow = reachable;
        if (!reachability.empty()) {
            answerNow = reachability.front();
            reachability.pop_front();
        }
        Deliver([done, answerNow] { done(answerNow); });
    }
    void InitUpdate(const Oru::Wy::Core::IpAddress& address) override { Record("InitUpdate " + address.ToString()); }
    void Update() override { Record("Update"); }
    bool SameVersions() override { return availableApp == installedApp; }

    int Count(const std::string& call) const
    {
        int count = 0;
        for (const std::string& recorded : calls)
            count += recorded == call ? 1 : 0;
        return count;
    }

    FakeAnswer answer;
    bool reachable = true;
    std::deque<bool> reachability;
    bool hasApplication = true;
    Version installedApp = Version::Zero();
    Version installedOs = Version::Zero();
    Version availableApp = Version::Zero();
    Version availableOs = Version::Zero();
    // What SyncAvailable reads.
    Version offeredApp = Version::Zero();
    Version offeredOs = Version::Zero();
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
    void Deliver(std::function<void()> result)
    {
        if (answer == FakeAnswer::AtOnce)
            result();
        else
            QTimer::singleShot(0, this, std::move(result));
    }
};

} // namespace Oru::Testing
