// The deferred acknowledgement check of output writes.
#include "Oru/DevireController/Tessolan/Features/WriteCheck.h"
#include "Oru/DevireController/Communication/ICommunicationProtocol.h"

#include "Oru/DevireController/Communication/CommunicationError.h"

#include <utility>

namespace Oru::DevireController::Tessolan::Features {

// Ties the outcome of one output write to a callback by adding a future that judges the
// transaction's result when someone waits on it.
void AppendWriteCheck(std::vector<std::future<void>>& futures, std::future<int>&& transaction, int expectedLength,
                      std::function<void()> onNotAcknowledged, std::function<void()> first)
{
    // Deferred means the check runs in the thread that waits, and not at all if nobody does, so
    // the lambda owns the transaction and both callbacks.
    futures.push_back(std::async(std::launch::deferred,
                                 [transaction = std::move(transaction), expectedLength,
                                  onNotAcknowledged = std::move(onNotAcknowledged), first = std::move(first)]() mutable {
                                     // `first` may be empty, and calling an empty std::function
                                     // throws; `onNotAcknowledged` has no such test and must be
                                     // set.
                                     if (first)
                                         first();
                                     const int result = Communication::AwaitTransaction(transaction);
                                     if (result != expectedLength &&
                                         result != Communication::CommunicationError::NotSupported)
                                         onNotAcknowledged();
                                 }));
}

} // namespace Oru::DevireController::Tessolan::Features
