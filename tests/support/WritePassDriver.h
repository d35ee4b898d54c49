// Write passes as the controller runs them, for tests of work that is paced by the passes.
#pragma once

#include "Oru/DevireController/Communication/ICommunicationProtocol.h"
#include "Oru/DevireController/Features/Feature.h"
#include "Oru/DevireController/Features/Jobs/IJob.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <utility>
#include <vector>

namespace Oru::Testing {

// Waits on the futures from the front, removing each after its wait. An
// exception leaves at once; the futures behind it stay unwaited.
inline void WaitInOrder(std::vector<std::future<void>>& futures)
{
    while (!futures.empty()) {
        futures.front().get();
        futures.erase(futures.begin());
    }
}

// Each pass lets a job (or a feature) send into a fresh futures vector
// and then waits on it in order on the calling thread; when a future throws,
// the exception leaves the pass and the futures behind it are destroyed
// without being waited on, as the controller's write pass does.
class WritePassDriver
{
public:
    explicit WritePassDriver(Oru::DevireController::Communication::ICommunicationProtocol& protocol)
        : _protocol(protocol)
    {
    }

    // One pass; `earlier` stands for the futures that other modules or
    // features appended before the job's.
    void Pass(Oru::DevireController::Features::IJob& job, std::vector<std::future<void>> earlier = {})
    {
        std::vector<std::future<void>> futures = std::move(earlier);
        const std::size_t before = futures.size();
        job.Process(_protocol, futures);
        _mostAppended = std::max(_mostAppended, futures.size() - before);
        WaitInOrder(futures);
    }

    // One pass of a feature's write, as a module's write pass calls it; the
    // number of futures the feature appended.
    std::size_t Pass(Oru::DevireController::Features::Feature& feature, std::vector<std::future<void>> earlier = {})
    {
        std::vector<std::future<void>> futures = std::move(earlier);
        const std::size_t before = futures.size();
        feature.WriteModified(_protocol, futures);
        const std::size_t appended = futures.size() - before;
        _mostAppended = std::max(_mostAppended, appended);
        WaitInOrder(futures);
        return appended;
    }

    // Passes until the job is done, at most `limit`: the number of passes.
    int RunUntilDone(Oru::DevireController::Features::IJob& job, int limit = 10000)
    {
        int passes = 0;
        while (!job.IsDone() && passes < limit) {
            Pass(job);
            ++passes;
        }
        return passes;
    }

    // The most futures one Process or WriteModified call appended so far.
    std::size_t MostAppendedInOnePass() const { return _mostAppended; }

private:
    Oru::DevireController::Communication::ICommunicationProtocol& _protocol;
    std::size_t _mostAppended = 0;
};

} // namespace Oru::Testing
