// The flash validation program: one validation tool per ready module with a flash; ends after the last one.
#pragma once

#include "Common/Application.h"

#include "Tarnwick/Tarnwick.h"

#include "Oru/Wy/Core/System/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Oru::DevireController::Sample {

// Threads: the validations' finished callbacks and progress reports come from
// the modules' flash jobs, on the main loop or on the thread that calls Stop.
class TarnwickApp : public Application
{
public:
    TarnwickApp(int argc, char** argv);
    ~TarnwickApp() override;

    // Threads: any.
    void AddPendingValidation(const std::string& id, const std::shared_ptr<Tools::Tarnwick>& validation)
        ORU_EXCLUDES(_mutex);
    // The last removal has the main loop stop the program.
    // Threads: any.
    void RemovePendingValidation(const std::string& id) ORU_EXCLUDES(_mutex);

protected:
    int Parse(int argc, char** argv) override;
    void Started() override {}
    void Stopping() override {}
    void Banner() override;
    void ShowHelp() override;
    void Idle() override;
    bool OnConnected(const std::shared_ptr<Module>& module) override;
    void OnReady(Module& module) override;

    void OnFinished(Module& module);
    // The verbose reporter: one line per newly started sector of any module.
    // Threads: any.
    void OnVerboseProgress(const std::string& id, uint16_t sector, uint16_t offset) ORU_EXCLUDES(_progressMutex);
    // A validation's failure: its line on standard output, and a failed run.
    // Threads: any.
    void OnFailure(const std::string& text) ORU_EXCLUDES(_progressMutex);

    // Running validations by module id; an entry keeps its tool alive.
    std::map<std::string, std::shared_ptr<Tools::Tarnwick>> _pendingValidations ORU_GUARDED_BY(_mutex);
    // Guards the last progress sector; one verbose or failure line is written under it.
    Oru::Wy::Core::Mutex _progressMutex;
    // The program's, not a module's.
    uint16_t _lastProgressSector ORU_GUARDED_BY(_progressMutex) = 0;
    uint16_t _screen = 0;
    uint16_t _sector = 0;
    uint16_t _count = 255;
    bool _blink = true;
    bool _monitoring = false;
    bool _verbose = false;
    bool _crc = true;
    // Set by the last removal; the main loop then stops.
    std::atomic<bool> _allFinished{false};
    // Set by a failure; the main loop then sets the exit code.
    std::atomic<bool> _failed{false};
    // Guards the pending validations and the tools they replaced.
    Oru::Wy::Core::Mutex _mutex;

private:
    // Tools replaced by a second ready event of their module: kept until the
    // program ends, since their queued jobs still report to them.
    std::vector<std::shared_ptr<Tools::Tarnwick>> _replacedValidations ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController::Sample
