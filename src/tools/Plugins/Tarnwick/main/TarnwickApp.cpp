// The flash validation program's options, module runs, progress reporters and finished callbacks.
#include "Tarnwick/main/TarnwickApp.h"

#include "Oru/DevireController/Features/Flash.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemColor.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/Wy/Core/DecimalOption.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include "Skivel/SkivelProgress.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

namespace Oru::DevireController::Sample {

using Features::ILedsFeature;
using Features::SystemColor;
using Oru::Wy::Core::MutexLock;

// Runs one flash validation tool per ready module and turns the tools' callbacks into console
// lines and an exit code. Parse fills the options; OnReady builds a tool from them, registers it
// under the module's id and starts it; OnFinished takes it out again. The callbacks may come from
// other threads, so they leave the exit code and the stop to Idle, through the atomics _failed and
// _allFinished. _mutex guards the tool containers, _progressMutex the verbose and failure lines.
TarnwickApp::TarnwickApp(int argc, char** argv) : Application(argc, argv, "TarnwickApp", true, true, "")
{
}

TarnwickApp::~TarnwickApp()
{
    // Drops the tools while the mutexes and flags their callbacks use still exist;
    // _pendingValidations is the first member declared, so left to itself it would be destroyed
    // after them.
    MutexLock lock(_mutex);
    _pendingValidations.clear();
    _replacedValidations.clear();
}

// The base class parses first and its result stands unless a 16-bit value was refused, which gives
// 1. Words not listed here are skipped, and a refusal does not end the loop, so later options are
// still read.
int TarnwickApp::Parse(int argc, char** argv)
{
    const int result = Application::Parse(argc, argv);
    bool refused = false;
    for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; ++i) {
        std::string word = argv[i];
        std::size_t skip = 0;
        if (skip < word.size() && (word[skip] == '-' || word[skip] == '/')) {
            ++skip;
            if (skip < word.size() && (word[skip] == '-' || word[skip] == '/'))
                ++skip;
        }
        word.erase(0, skip);
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char may hold.
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const bool hasNext = i + 1 < argc && argv[i + 1] != nullptr;
        // An optional value: the next argument unless it begins with '/'.
        const bool hasValue = hasNext && argv[i + 1][0] != '/';
        // Advancing i consumes the value, so the loop does not read it as an option. Text without
        // digits reads as 0: "/crc off" turns the CRC check off, a bare "/crc" turns it on.
        const auto number = [&](unsigned long otherwise) {
            return hasValue ? std::strtoul(argv[++i], nullptr, 10) : otherwise;
        };
        // A 16-bit option: a value outside 16 bits is refused, not wrapped.
        const auto number16 = [&](uint16_t& option, uint16_t otherwise) {
            if (!hasValue) {
                option = otherwise;
                return;
            }
            // Built before ++i below, while argv[i] is still the option's name; "/sector 70000" is
            // reported whole.
            const std::string typed = std::string(argv[i]) + " " + argv[i + 1];
            if (!Oru::Wy::Core::ReadDecimal(argv[++i], option))
                refused = RefuseOption(typed) != 0;
        };
        // The next argument whatever it begins with; on when there is none.
        const auto any = [&](bool& option) { option = hasNext ? std::strtol(argv[++i], nullptr, 10) != 0 : true; };
        if (word == "monitoring")
            _monitoring = number(1) != 0;
        else if (word == "verbose")
            any(_verbose);
        else if (word == "blink")
            any(_blink);
        else if (word == "screen")
            number16(_screen, 0);
        else if (word == "sector")
            number16(_sector, 2);
        else if (word == "count")
            number16(_count, 1);
        else if (word == "crc")
            _crc = number(1) != 0;
    }
    return refused ? 1 : result;
}

void TarnwickApp::ShowHelp()
{
    // Prints the current values, 0 and 255 until Parse changes them; sector 0 stands for the
    // default list.
    std::cout << "Tarnwick [/sector " << _sector << "] [/count " << _count
              << "]\nBy default sectors: 2, 247, 127, 22, 1, 246\n";
}

void TarnwickApp::Banner()
{
    ORU_LOG_INFO(_logger, _name << "\n");
}

bool TarnwickApp::OnConnected(const std::shared_ptr<Module>& module)
{
    return module->Has<Features::Flash>();
}

void TarnwickApp::OnReady(Module& module)
{
    if (!module.Has<Features::Flash>())
        return;
    Application::OnReady(module);
    Features::Flash& flash = module.Get<Features::Flash>();
    // Pairs black with red on LED 0 for the run; OnFinished sets both colours to black.
    if (_blink && module.Has<ILedsFeature>()) {
        ILedsFeature& leds = module.Get<ILedsFeature>();
        leds.Set(0, leds.GetPalette()[SystemColor::Black], leds.GetPalette()[SystemColor::Red]);
    }
    const std::string id = module.GetId();
    if (_monitoring) {
        flash.OnProgress([id](uint16_t sector, uint16_t offset) {
            Tools::SkivelProgress::Monitor(std::cout, id, sector, offset, IsDebuggerPresent());
        });
    } else if (_verbose) {
        flash.OnProgress([this, id](uint16_t sector, uint16_t offset) { OnVerboseProgress(id, sector, offset); });
    }
    Module* const raw = &module;
    // The last sector is inclusive: "/sector 10 /count 3" gives 10 + 3 - 1 = 12. Without options
    // it is 254, but the first sector 0 then selects the default list instead of a range.
    const auto last = static_cast<uint16_t>(_sector + _count - 1);
    auto validation = std::make_shared<Tools::Tarnwick>(
        id, flash, _sector, last, [this, raw] { OnFinished(*raw); }, _crc, _logger);
    validation->SetFailureReport([this](const std::string& text) { OnFailure(text); });
    // Registered before Validate, so that OnFinished finds the entry however early the jobs
    // report, and the map keeps the tool alive once this function returns.
    AddPendingValidation(id, validation);
    ORU_LOG_INFO(_logger, id << " Flash validation on module " << module.GetName());
    validation->Validate();
}

void TarnwickApp::OnVerboseProgress(const std::string& id, uint16_t sector, uint16_t offset)
{
    MutexLock lock(_progressMutex);
    // Prints only at offset 0 of a sector other than the last one printed: reports (2, 0), (2,
    // 256), (2, 0), (247, 0) give one line for 2 and one for 247.
    if (offset != 0 || sector == _lastProgressSector)
        return;
    // One write per line: the modules' reports come from several threads.
    std::cout << id + ' ' + std::to_string(sector) + '\n' << std::flush;
    _lastProgressSector = sector;
}

void TarnwickApp::OnFailure(const std::string& text)
{
    _failed.store(true);
    MutexLock lock(_progressMutex);
    std::cout << text + '\n' << std::flush;
}

void TarnwickApp::OnFinished(Module& module)
{
    const std::string id = module.GetId();
    ORU_LOG_INFO(_logger, id << " Flash validation terminated on module " << module.GetName());
    if (_blink && module.Has<ILedsFeature>()) {
        ILedsFeature& leds = module.Get<ILedsFeature>();
        leds.Set(0, leds.GetPalette()[SystemColor::Black], leds.GetPalette()[SystemColor::Black]);
    }
    // May release the tool that calls this; nothing of it is touched afterwards.
    RemovePendingValidation(id);
}

void TarnwickApp::AddPendingValidation(const std::string& id, const std::shared_ptr<Tools::Tarnwick>& validation)
{
    MutexLock lock(_mutex);
    // A new id yields an empty entry. A different tool already there is kept in
    // _replacedValidations before the assignment, which could otherwise destroy it; adding the
    // same tool twice changes nothing.
    std::shared_ptr<Tools::Tarnwick>& entry = _pendingValidations[id];
    if (entry && entry != validation)
        _replacedValidations.push_back(entry);
    entry = validation;
}

void TarnwickApp::RemovePendingValidation(const std::string& id)
{
    // Declared outside the locked block, so that a tool losing its last owner here is destroyed
    // after _mutex is unlocked.
    std::shared_ptr<Tools::Tarnwick> released;
    bool empty = false;
    {
        MutexLock lock(_mutex);
        const auto found = _pendingValidations.find(id);
        if (found != _pendingValidations.end()) {
            released = std::move(found->second);
            _pendingValidations.erase(found);
        }
        empty = _pendingValidations.empty();
    }
    // The report comes from inside the controller's write of the modules,
    // which Stop would enter again: the main loop's next pass stops.
    if (empty)
        _allFinished.store(true);
}

void TarnwickApp::Idle()
{
    // The exit code is set ahead of the stop, so a pass that finds both flags set ends the program
    // with 1.
    Application::Idle();
    // A failed sector makes the run a failed one, also when it is stopped early.
    if (_failed.load())
        SetExitCode(1);
    if (_allFinished.load())
        Stop();
}

} // namespace Oru::DevireController::Sample
