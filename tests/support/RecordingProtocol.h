// A command protocol that records every request it is given and answers from a script, for tests of output features.
#pragma once

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/ModuleTaskQueue.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// Every request is recorded when it is started, and its future is ready at
// once: with the request's length (acknowledged) unless a script for its
// command and sub-command says otherwise. NotifyButtonChanged is counted
// and, when a module is given, passed to it as the real protocol does.
// Any thread may script and inspect it.
class RecordingProtocol : public Oru::DevireController::Communication::ICommunicationProtocol
{
public:
    // A scripted result that makes the transaction's future hold an exception.
    static constexpr int Throws = -1000;

    struct Request
    {
        std::vector<uint8_t> bytes;
        bool withReplyBuffer;
        int timeoutMs;
        int tries;
    };

    explicit RecordingProtocol(Oru::DevireController::ModuleTaskQueue* module = nullptr) : _module(module) {}

    // The results of the requests whose first two bytes are `command` and
    // `subCommand`, one per request in order; the last one repeats.
    void OnRequest(uint8_t command, uint8_t subCommand, std::vector<int> results)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _rules[{command, subCommand}] = Rule{std::move(results), 0};
    }

    // Every request answers `result` from now on, whatever the script says, until Reset.
    void AnswerAll(int result)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _all = result;
        _answerAll = true;
    }

    std::vector<Request> Requests() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }

    // The bytes of each request, in the order they were started.
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::vector<uint8_t>> sent;
        for (const Request& request : _requests)
            sent.push_back(request.bytes);
        return sent;
    }

    // Forgets the requests recorded so far; the script stays.
    void ClearSent()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.clear();
    }

    // Forgets the script, the requests and the button changes.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _rules.clear();
        _answerAll = false;
        _requests.clear();
        _buttonChanges = 0;
    }

    int ButtonChanges() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _buttonChanges;
    }

    // --- ICommunicationProtocol ---

    std::string GetId() const override { return "Recording"; }

    std::future<int> ClearPendingNotifications(int /*timeoutMs*/) override { return Ready(0); }

    std::future<int> TransmitCommand(const void* packet, std::size_t length,
                                     const std::shared_ptr<std::vector<uint8_t>>& result, int timeoutMs,
                                     int tries) override
    {
        const auto* bytes = static_cast<const uint8_t*>(packet);
        Request request{std::vector<uint8_t>(bytes, bytes + length), result != nullptr, timeoutMs, tries};
        int answer = static_cast<int>(length);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_answerAll) {
                answer = _all;
            } else if (length >= 2) {
                const auto rule = _rules.find({bytes[0], bytes[1]});
                if (rule != _rules.end() && !rule->second.results.empty()) {
                    Rule& r = rule->second;
                    answer = r.results[std::min(r.used, r.results.size() - 1)];
                    ++r.used;
                }
            }
            _requests.push_back(std::move(request));
        }
        if (answer == Throws) {
            std::promise<int> failed;
            failed.set_exception(std::make_exception_ptr(std::runtime_error("transaction failed")));
            return failed.get_future();
        }
        return Ready(answer);
    }

    void NotifyButtonChanged() override
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_buttonChanges;
        }
        if (_module)
            _module->NotifyButtonChanged();
    }

private:
    struct Rule
    {
        std::vector<int> results;
        std::size_t used;
    };

    static std::future<int> Ready(int value)
    {
        std::promise<int> promise;
        promise.set_value(value);
        return promise.get_future();
    }

    Oru::DevireController::ModuleTaskQueue* const _module;
    // Guards everything below.
    mutable std::mutex _mutex;
    std::map<std::pair<uint8_t, uint8_t>, Rule> _rules;
    bool _answerAll = false;
    int _all = 0;
    std::vector<Request> _requests;
    int _buttonChanges = 0;
};

} // namespace Oru::Testing
