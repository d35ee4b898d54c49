// A module connection that answers requests from a script and records every write and read, for protocol tests.
#pragma once

#include "Oru/DevireController/Communication/CommunicationError.h"
#include "Oru/DevireController/Communication/ICommunication.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Oru::Testing {

// The module side of a connection, as a script:
// - OnRequest: what the module sends after a request of a command and
//   sub-command (good or bad acknowledgements, data replies, notifications
//   before the reply, or nothing), one answer per matching write;
// - SetResponder: the answers of a module simulator to the writes that no
//   OnRequest rule matches;
// - Send: unsolicited reports, read before anything queued later;
// - SetSilence: what a read gives when nothing is there to read;
// - SetWriteResult, SetGone: failing writes, and a device that is gone.
// Any thread may script and inspect it while another one reads and writes.
class ScriptedCommunication : public Oru::DevireController::Communication::ICommunication
{
public:
    using Clock = std::chrono::steady_clock;
    using Report = std::vector<uint8_t>;
    using CommunicationError = Oru::DevireController::Communication::CommunicationError;

    // One report the module sends. `count` is what Read returns for it:
    // normally its size, another number for a transport that disagrees with
    // the bytes it delivered.
    struct Incoming
    {
        Incoming(Report report) : bytes(std::move(report)), count(static_cast<int>(bytes.size())) {}
        Incoming(Report report, int reportedCount) : bytes(std::move(report)), count(reportedCount) {}

        Report bytes;
        int count;
    };

    // What the module sends after one request, in order; empty is silence.
    using Answer = std::vector<Incoming>;
    // Computes the answer to one written request. It runs inside Write,
    // under the connection's lock, so it must not call the connection.
    using Responder = std::function<Answer(const Report& request)>;

    // What a read gives when nothing is there.
    enum class Silence
    {
        // Waits the read's time-out, then -7, as the USB transport does.
        TimeOut,
        // Waits the read's time-out, then 0 ("the time-out passed without data").
        Nothing,
        // 0 at once, as the fake bus does once its reply is taken.
        NothingAtOnce,
        // -7 at once, as if the read's time-out had already passed; keeps
        // tests of unanswered requests from waiting for real time-outs.
        TimeOutAtOnce,
    };

    struct WriteRecord
    {
        Report bytes;
        int tries;
        int result;
        Clock::time_point time;
        std::thread::id thread;
    };

    struct ReadRecord
    {
        int timeoutMs;
        int tries;
        int result;
        Clock::time_point time;
        std::thread::id thread;
    };

    // A read with the time-out 0 (no limit) gives up after this long, so that
    // a faulty caller fails its test instead of hanging it.
    static constexpr std::chrono::milliseconds UnlimitedReadCap{2000};

    explicit ScriptedCommunication(void* handle = reinterpret_cast<void*>(0x1234), std::string name = "Scripted")
        : _handle(handle), _name(std::move(name))
    {
    }

    ~ScriptedCommunication() override
    {
        if (_onDestroyed)
            _onDestroyed();
    }

    // --- The script ---

    // The answers to the writes whose first two bytes are `command` and
    // `subCommand`, one per write in order; the last one repeats. A request
    // without answers is met with silence.
    void OnRequest(uint8_t command, uint8_t subCommand, std::vector<Answer> answers)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _rules[{command, subCommand}] = Rule{std::move(answers), 0};
    }

    // A report the module sends on its own; it is read after those already waiting.
    void Send(Incoming report)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _inbox.push_back(std::move(report));
        }
        _arrived.notify_all();
    }

    // Answers the writes that no OnRequest rule with answers matches; an
    // empty responder removes it.
    void SetResponder(Responder responder)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _responder = std::move(responder);
    }

    void SetSilence(Silence silence)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _silence = silence;
    }

    // Every write returns `result` instead of the written length and
    // triggers no answer; nullopt restores normal writes.
    void SetWriteResult(std::optional<int> result)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _writeResult = result;
    }

    // A gone device fails every write and read with -4 at once, also a read
    // that is waiting now.
    void SetGone(bool gone = true)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _gone = gone;
        }
        _arrived.notify_all();
    }

    // Called from the destructor, for tests of who destroys the connection.
    void OnDestroyed(std::function<void()> callback) { _onDestroyed = std::move(callback); }

    // --- What happened ---

    std::vector<WriteRecord> Writes() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _writes;
    }

    std::vector<ReadRecord> Reads() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _reads;
    }

    // Reports sent but not yet read.
    std::size_t Unread() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _inbox.size();
    }

    // --- Reports as modules send them (64 bytes, zero-filled) ---

    static Report Padded(Report report)
    {
        report.resize(std::max<std::size_t>(report.size(), 64), 0);
        return report;
    }

    // [cmd][sub][02][AA][55]
    static Report Acknowledgement(uint8_t command, uint8_t subCommand)
    {
        return Padded({command, subCommand, 0x02, 0xAA, 0x55});
    }

    // [cmd][sub][02][first][second]
    static Report BadAcknowledgement(uint8_t command, uint8_t subCommand, uint8_t first, uint8_t second)
    {
        return Padded({command, subCommand, 0x02, first, second});
    }

    // [81][type][3D][position], key states from byte 4, the ticket at 39..40.
    static Report Notification(uint8_t type, uint16_t ticket, const std::vector<uint8_t>& keys = {},
                               uint8_t position = 0)
    {
        Report report(64, 0);
        report[0] = 0x81;
        report[1] = type;
        report[2] = 61;
        report[3] = position;
        std::copy_n(keys.begin(), std::min<std::size_t>(keys.size(), 32), report.begin() + 4);
        report[39] = static_cast<uint8_t>(ticket & 0xFF);
        report[40] = static_cast<uint8_t>(ticket >> 8);
        return report;
    }

    // --- ICommunication ---

    void* GetHandle() const override { return _handle; }
    std::string GetName() const override { return _name; }
    bool IsDevice(void* device) const override { return device == _handle; }

    int Write(const void* data, std::size_t length, int tries) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        Report written(bytes, bytes + length);
        int result = static_cast<int>(length);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_gone) {
                result = CommunicationError::NoDevice;
            } else if (_writeResult) {
                result = *_writeResult;
            } else if (length >= 2) {
                const auto rule = _rules.find({written[0], written[1]});
                if (rule != _rules.end() && !rule->second.answers.empty()) {
                    Rule& r = rule->second;
                    const Answer& answer = r.answers[std::min(r.used, r.answers.size() - 1)];
                    ++r.used;
                    _inbox.insert(_inbox.end(), answer.begin(), answer.end());
                } else if (_responder) {
                    Answer answer = _responder(written);
                    _inbox.insert(_inbox.end(), std::make_move_iterator(answer.begin()),
                                  std::make_move_iterator(answer.end()));
                }
            }
            _writes.push_back({std::move(written), tries, result, Clock::now(), std::this_thread::get_id()});
        }
        _arrived.notify_all();
        return result;
    }

    int Read(std::vector<uint8_t>& data, int timeoutMs, int tries) override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        const std::chrono::milliseconds wait = timeoutMs > 0 ? std::chrono::milliseconds(timeoutMs) : UnlimitedReadCap;
        if (_silence != Silence::NothingAtOnce && _silence != Silence::TimeOutAtOnce)
            _arrived.wait_for(lock, wait, [this] { return _gone || !_inbox.empty(); });

        int result = 0;
        if (_gone) {
            result = CommunicationError::NoDevice;
        } else if (!_inbox.empty()) {
            data = std::move(_inbox.front().bytes);
            result = _inbox.front().count;
            _inbox.pop_front();
        } else if (_silence == Silence::TimeOut || _silence == Silence::TimeOutAtOnce) {
            result = CommunicationError::Timeout;
        }
        _reads.push_back({timeoutMs, tries, result, Clock::now(), std::this_thread::get_id()});
        return result;
    }

private:
    struct Rule
    {
        std::vector<Answer> answers;
        std::size_t used;
    };

    void* const _handle;
    const std::string _name;
    std::function<void()> _onDestroyed;

    // Guards everything below; _arrived signals a report or the device's end.
    mutable std::mutex _mutex;
    std::condition_variable _arrived;
    std::map<std::pair<uint8_t, uint8_t>, Rule> _rules;
    Responder _responder;
    std::deque<Incoming> _inbox;
    Silence _silence = Silence::TimeOut;
    std::optional<int> _writeResult;
    bool _gone = false;
    std::vector<WriteRecord> _writes;
    std::vector<ReadRecord> _reads;
};

} // namespace Oru::Testing
