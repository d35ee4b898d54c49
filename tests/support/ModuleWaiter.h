// What a program runs per connected module: the waiter thread that dispatches it, and the record a simulated module identifies itself with.
#pragma once

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/DevireController/Tessolan/ModuleInfoTessolan.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace Oru::Testing {

// The information record of a module of `type` at `position`, software version 0.0.1.
inline Oru::DevireController::Tessolan::ModuleInfoTessolan PanelRecord(Oru::DevireController::ModuleType type,
                                                                      uint8_t position)
{
    Oru::DevireController::Tessolan::ModuleInfoTessolan record{};
    record.type[0] = static_cast<uint8_t>(static_cast<uint16_t>(type) & 0xFF);
    record.type[1] = static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8);
    record.position = position;
    record.softwareVersion[2] = 1;
    return record;
}

// One waiter thread per module, as the sample programs run them: it
// dispatches the module's task queue and hands the module over whenever
// input is pending, until `running` is cleared.
struct ModuleWaiter
{
    using HandOver = std::function<void(const std::shared_ptr<Oru::DevireController::Module>&)>;

    // Starts the thread, which waits `milliseconds` at a time; an exception
    // ends it and stays in `failure`.
    void Start(int milliseconds, HandOver handOver)
    {
        thread = std::thread([this, milliseconds, handOver = std::move(handOver)] {
            try {
                while (running.load()) {
                    if (module->WaitInputEvents(milliseconds))
                        handOver(module);
                }
            } catch (...) {
                failure = std::current_exception();
            }
        });
    }

    std::shared_ptr<Oru::DevireController::Module> module;
    std::atomic<bool> running{true};
    std::exception_ptr failure;
    std::thread thread;
};

} // namespace Oru::Testing
