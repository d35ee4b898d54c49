// A module command protocol whose transactions end as scripted, for tests of what callers do with each outcome.
#pragma once

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Testing {

// Every TransmitCommand ends at once in the scripted way and records the
// request. Not thread safe: one thread scripts it and sends through it.
class ScriptedCommandProtocol : public Oru::DevireController::Communication::ICommunicationProtocol
{
public:
    using Report = std::vector<uint8_t>;

    enum class Outcome
    {
        // The future holds `Result` and the reply receives `Reply`.
        Reply,
        // The future has no state, as from a protocol that could not queue the transaction.
        Invalid,
        // The future holds an exception of the transaction.
        Throw,
    };

    Outcome outcome = Outcome::Reply;
    int result = 8;
    Report reply;
    std::exception_ptr exception;

    std::vector<Report> Requests() const { return _requests; }

    std::string GetId() const override { return "Stub"; }
    std::future<int> ClearPendingNotifications(int /*timeoutMs*/) override { return {}; }
    std::future<int> TransmitCommand(const void* packet, std::size_t length, const std::shared_ptr<Report>& replyTo,
                                     int /*timeoutMs*/, int /*tries*/) override
    {
        const auto* bytes = static_cast<const uint8_t*>(packet);
        _requests.emplace_back(bytes, bytes + length);
        if (outcome == Outcome::Invalid)
            return {};
        std::promise<int> promise;
        if (outcome == Outcome::Throw) {
            promise.set_exception(exception);
        } else {
            if (replyTo)
                *replyTo = reply;
            promise.set_value(result);
        }
        return promise.get_future();
    }
    void NotifyButtonChanged() override {}

private:
    std::vector<Report> _requests;
};

} // namespace Oru::Testing
