// A sample application for tests: its protected members open, its bus a scripted USB library, its standard input a pipe.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Communication/IBus.h"
#include "Oru/DevireController/Usb/IUsbLibrary.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Oru::Testing {

// A command line whose vector lives as long as the object; the program name comes first.
class Arguments
{
public:
    Arguments(std::vector<std::string> words = {}) : _words(std::move(words))
    {
        _words.insert(_words.begin(), "probe");
        for (auto& word : _words)
            _pointers.push_back(word.data());
        _pointers.push_back(nullptr);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    int Count() const { return static_cast<int>(_words.size()); }
    char** Vector() { return _pointers.data(); }

private:
    std::vector<std::string> _words;
    std::vector<char*> _pointers;
};

// Puts `Base` (the framework or a program on it) on a scripted USB library and
// opens what tests look at. Without a library it keeps the base's bus.
template <class Base>
class Probe : public Base
{
public:
    using Base::Base;

    std::shared_ptr<Oru::DevireController::Usb::IUsbLibrary> library;
    // Called for each announced module when `Base` leaves OnConnected to the program.
    std::function<bool(const std::shared_ptr<Oru::DevireController::Module>&)> connected;

    // The device lists are static: every test starts without them.
    static void ClearDeviceLists()
    {
        Base::_wantedType.clear();
        Base::_rejectType.clear();
        Base::_moduleCount = 0;
    }

    using Base::_accept;
    using Base::_blinkInterval;
    using Base::_bus;
    using Base::_controller;
    using Base::_decorate;
    using Base::_delay;
    using Base::_dialFiltering;
    using Base::_iconsOffset;
    using Base::_optionsRefused;
    using Base::_leverFiltering;
    using Base::_logger;
    using Base::_loggingConfiguration;
    using Base::_packetLogLevel;
    using Base::_packetLoggerFlags;
    using Base::_rejectType;
    using Base::_runLogLevel;
    using Base::_startLogLevel;
    using Base::_stop;
    using Base::_testDriver;
    using Base::_wantedType;
    using Base::_webPort;
    using Base::_webServer;
    using Base::_applicationWebServer;
    using Base::Initialize;
    using Base::OnConnected;
    using Base::OnKeyPressed;
    using Base::ShowHelp;

protected:
    std::unique_ptr<Oru::DevireController::Communication::IBus> CreateBus() override
    {
        if (!library)
            return Base::CreateBus();
        return Oru::DevireController::Communication::IBus::CreateUsb(0xFFFF, 0xFFFF, library);
    }
};

// The framework itself with a program's OnConnected that a test sets.
class ApplicationProbe : public Probe<Oru::DevireController::Sample::Application>
{
public:
    ApplicationProbe(Arguments& arguments, bool threaded = false, std::string loggingConfiguration = "")
        : Probe(arguments.Count(), arguments.Vector(), "Probe", true, threaded, std::move(loggingConfiguration))
    {
    }

    // Set by the Started hook, once the controller's start has returned.
    std::atomic<bool> started{false};

protected:
    bool OnConnected(const std::shared_ptr<Oru::DevireController::Module>& module) override
    {
        return connected ? connected(module) : true;
    }
    void Started() override { started.store(true); }
};

// Polls `done` every 2 ms for up to twenty seconds (a loaded machine is slow); its last answer.
inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Standard input replaced by a pipe for the life of the object; the test writes the keys.
class StandardInputPipe
{
public:
    StandardInputPipe()
    {
        int ends[2] = {-1, -1};
        if (pipe(ends) == 0) {
            _saved = dup(STDIN_FILENO);
            dup2(ends[0], STDIN_FILENO);
            close(ends[0]);
            _write = ends[1];
        }
    }
    ~StandardInputPipe()
    {
        if (_saved >= 0) {
            dup2(_saved, STDIN_FILENO);
            close(_saved);
        }
        if (_write >= 0)
            close(_write);
    }
    StandardInputPipe(const StandardInputPipe&) = delete;
    StandardInputPipe& operator=(const StandardInputPipe&) = delete;

    bool Write(const std::string& bytes) const
    {
        return _write >= 0 && write(_write, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

private:
    int _saved = -1;
    int _write = -1;
};

} // namespace Oru::Testing
