// The jog dial of protocol-backed modules: filtered movements from notifications and the written brake request.
#pragma once

#include "Oru/DevireController/Features/DialFeature.h"
#include "Oru/DevireController/Tessolan/Features/ValueTable.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Oru::DevireController::Tessolan::Features {

// Reports arrive on the thread that applies input events (or the test
// driver's and fake bus's threads), the filter is replaced by the
// controller's thread, the brake request is set by program threads and the
// write's check runs on the thread that waits for the write pass's futures.
class Dial : public Oru::DevireController::Features::DialFeature
{
    Q_OBJECT

public:
    // The value table of `filter` (may be null: movements pass unchanged).
    explicit Dial(const IValueFilterProvider* filter = nullptr);

    // Rebuilds the value table: entry b is the filter's value of b read as a
    // signed byte, or that signed value without a filter.
    // Threads: main.
    void SetFilter(const IValueFilterProvider* filter) override;

    // Applies one dial report. While a brake request waits for the module to
    // report the brake, movements are dropped, and a movement seen then also
    // drops every later one until a report without movement arrives.
    // Otherwise a report that brings something new stores the filtered value
    // and the brake and raises `changed`.
    // Threads: main, command.
    void SetValue(int8_t movement, bool brake);

    // Sends the waiting brake request [08][on][00] (100 ms, one try) and
    // appends its check: the acknowledgement of the request still waiting
    // clears the mark; anything else keeps it, so the next pass repeats it.
    // An exception of the transaction reaches the waiter.
    // Threads: main.
    void WriteModified(Communication::ICommunicationProtocol& protocol,
                       std::vector<std::future<void>>& futures) override;

    // The entry of a movement byte in the value table.
    // Threads: any.
    int GetFilteredValue(uint8_t movement) const;

private:
    ValueTable _values;
    // Atomic: reports apply on the main thread, and on the test driver's
    // command thread for fake modules.
    std::atomic<bool> _discarding{false};
};

} // namespace Oru::DevireController::Tessolan::Features
