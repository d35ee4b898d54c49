// The call log, scripted failures and answer delivery shared by scripted stand-ins.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// How a scripted stand-in delivers its answers.
enum class FakeAnswer
{
    // Inside the call.
    AtOnce,
    // On the next turn of the event loop, as the real services do.
    NextTurn
};

// Each call is recorded by name and arguments ("InitUpdate 10.0.0.5"). A name in `throwIn`
// makes that call throw std::runtime_error before it does anything.
class ScriptedCalls
{
public:
    explicit ScriptedCalls(FakeAnswer answer) : answer(answer) {}

    int Count(const std::string& call) const
    {
        int count = 0;
        for (const std::string& recorded : calls)
            count += recorded == call ? 1 : 0;
        return count;
    }

    FakeAnswer answer;
    std::set<std::string> throwIn;
    std::vector<std::string> calls;

protected:
    void Record(const std::string& call)
    {
        calls.push_back(call);
        const std::string name = call.substr(0, call.find(' '));
        if (throwIn.count(name) != 0)
            throw std::runtime_error(name + " failed");
    }
    // On the next turn, nothing comes once `context` is gone.
    void Deliver(const QObject* context, std::function<void()> result) const
    {
        if (answer == FakeAnswer::AtOnce)
            result();
        else
            QTimer::singleShot(0, context, std::move(result));
    }
};

} // namespace Oru::Testing
