// The acknowledgement check that the protocol-backed output features append for each write they start.
#pragma once

#include <functional>
#include <future>
#include <vector>

namespace Oru::DevireController::Tessolan::Features {

// Appends a deferred future that, when waited on, takes the result of
// `transaction`: `expectedLength` (acknowledged) and -12 (answered without a
// valid acknowledgement, which a repeat would not cure) end it; any other
// result (time-out, transport error) calls `onNotAcknowledged`, which sets the
// part's change mark again so that the next write pass repeats it. An
// exception carried by the transaction passes to the waiter. `first`, when
// set, runs before the result is taken.
// Threads: main.
void AppendWriteCheck(std::vector<std::future<void>>& futures, std::future<int>&& transaction, int expectedLength,
                      std::function<void()> onNotAcknowledged, std::function<void()> first = {});

} // namespace Oru::DevireController::Tessolan::Features
