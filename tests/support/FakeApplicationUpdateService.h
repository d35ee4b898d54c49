// An application update service stand-in (the versions too) that answers from a script.
#pragma once

#include "Oru/Quellan/Domain/IApplicationUpdateService.h"
#include "Oru/Wy/Core/Network/IpAddress.h"
#include "Oru/Wy/Core/Version.h"

#include "support/ScriptedCalls.h"

#include <deque>
#include <functional>
#include <string>

namespace Oru::Testing {

// Calls are recorded as "CheckConnection", "InitUpdate 10.0.0.5", ...
class FakeApplicationUpdateService : public Oru::Quellan::Domain::IApplicationUpdateService, public ScriptedCalls
{
public:
    using Version = Oru::Wy::Core::Version;

    explicit FakeApplicationUpdateService(FakeAnswer answer = FakeAnswer::AtOnce) : ScriptedCalls(answer) {}

    // Emits VersionsChanged.
    void SyncInstalled() override
    {
        Record("SyncInstalled");
        Deliver(this, [this] { emit VersionsChanged(); });
    }
    // Takes the offered versions as the available ones, emits VersionsChanged, calls `done`.
    void SyncAvailable(const std::function<void()>& done) override
    {
        Record("SyncAvailable");
        Deliver(this, [this, done] {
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
        Deliver(this, [done, answerNow] { done(answerNow); });
    }
    void InitUpdate(const Oru::Wy::Core::IpAddress& address) override { Record("InitUpdate " + address.ToString()); }
    void Update() override { Record("Update"); }
    bool SameVersions() override { return availableApp == installedApp; }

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
};

} // namespace Oru::Testing
