// The life of a flash job: one packet per pass, the single end, failed and thrown completions, dropped futures and threads.
#include "Oru/DevireController/Features/Jobs/BaseJob.h"

#include "Oru/DevireController/Features/Jobs/CrcJob.h"
#include "Oru/DevireController/Features/Jobs/EraseJob.h"
#include "Oru/DevireController/Features/Jobs/ReadJob.h"
#include "Oru/DevireController/Features/Jobs/WriteJob.h"
#include "Oru/Wy/Core/Exception.h"

#include "FlashJobFixture.h"

#include "support/Borrowed.h"
#include "support/ScriptedCommandProtocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController::Features;
using namespace Oru::Testing;
using Oru::Wy::Core::Exception::PreCondition;

namespace {

using Level = oru::logging::ILogger::Level;

// Drives flash jobs through Process by hand and watches how they end. A pass calls Process, which
// adds a future for the command it sends, and waiting on that future runs the completion that
// emits Progress and Finished. The tests then disturb this path with empty jobs, invalid or
// throwing transactions, throwing slots, futures dropped unrun and a job released in flight. The
// shared rule is that a job which has ended sends nothing more and does not report its end again.
std::future<void> Throwing(const char* what)
{
    return std::async(std::launch::deferred, [what] { throw std::runtime_error(what); });
}

} // namespace

// Such a job can be built and counts as done from the start, but its failure is held back until
// Process. A signal emitted in the constructor would reach nobody, since no slot can be connected
// before the constructor returns.
TEST_F(FlashJobTest, JobWithNothingToSendFailsAtItsFirstProcess)
{
    const std::vector<uint8_t> bytes(8);
    const struct
    {
        const char* name;
        std::function<std::shared_ptr<BaseJob>()> make;
    } cases[] = {
        {"write of 0 bytes", [&] { return std::make_shared<WriteJob>(factory, bytes.data(), 0, 1, 0, &logger); }},
        {"write of -5 bytes", [&] { return std::make_shared<WriteJob>(factory, bytes.data(), -5, 1, 0, &logger); }},
        {"read of 0 bytes",
         [&] {
             return std::make_shared<ReadJob>(factory, std::make_shared<std::vector<uint8_t>>(), 0, 1, 0, &logger);
         }},
        {"erase of 0 sectors", [&] { return std::make_shared<EraseJob>(factory, 1, 0, &logger); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<BaseJob> job = c.make();
        JobSignals events;
        events.Watch(*job);
        EXPECT_TRUE(job->IsDone());

        std::vector<std::future<void>> futures;
        job->Process(protocol, futures);
        EXPECT_TRUE(futures.empty());
        EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());
        // Here IsDone is already true inside the Finished handler, because no command was ever in
        // flight. A job that has sent something shows false at this point.
        EXPECT_EQ(std::vector<bool>{true}, events.DoneWhenFinished());

        // Emitted once: a second Process reports nothing more.
        job->Process(protocol, futures);
        EXPECT_EQ(1u, events.Finished().size());
    }
    EXPECT_TRUE(communication.Writes().empty());
}

// A slot on Finished sees the job still processing: done only once the handler has run.
TEST_F(FlashJobTest, JobIsNotDoneInsideItsFinishedSignal)
{
    const auto job = Make<EraseJob>(uint16_t{1}, uint8_t{1});
    passes.RunUntilDone(*job);
    EXPECT_EQ(std::vector<bool>{false}, recorded.DoneWhenFinished());
    EXPECT_TRUE(job->IsDone());
}

// The futures are left unwaited after the first Process, which keeps the command in flight for the
// second call. That call must add no future and leave only a trace message, so a logger set to
// Debug records nothing.
TEST_F(FlashJobTest, ProcessWhileACommandIsInFlightSendsNothing)
{
    const struct
    {
        Level level;
        bool logged;
    } cases[] = {{Level::Trace, true}, {Level::Debug, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        // Declared before job, which is given its address, so that the logger is destroyed after
        // the job.
        RecordingLogger log(c.level);
        const auto job = std::make_shared<EraseJob>(factory, 1, 2, &log);
        std::vector<std::future<void>> futures;
        job->Process(protocol, futures);
        ASSERT_EQ(1u, futures.size());
        EXPECT_FALSE(job->IsDone());

        job->Process(protocol, futures);
        EXPECT_EQ(1u, futures.size());
        const std::vector<std::string> expected{protocol.GetId() + " Still processing"};
        EXPECT_EQ(c.logged ? expected : std::vector<std::string>{}, log.Messages());
        WaitInOrder(futures);
    }
    // Two jobs were processed and each had one command waited for. Neither went on to its second
    // sector, because a further packet needs another Process.
    EXPECT_EQ(2u, Requests(ModuleSimulator::EraseSub).size());
}

TEST(BaseJob, InvalidTransactionFailsTheJobInsideProcess)
{
    ScriptedCommandProtocol protocol;
    protocol.outcome = ScriptedCommandProtocol::Outcome::Invalid;
    RecordingLogger logger;
    CommandProtocolFactory factory(&logger);
    const auto job = std::make_shared<EraseJob>(factory, 1, 3, &logger);
    JobSignals events;
    events.Watch(*job);

    std::vector<std::future<void>> futures;
    job->Process(protocol, futures);
    // An invalid transaction leaves no future to wait on, so no completion would ever run; Process
    // has to end the job itself.
    EXPECT_TRUE(futures.empty());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(std::vector<std::string>{"Stub Invalid command"}, logger.Messages());
    // One request for three sectors: the failure stops the job before the next sector.
    EXPECT_EQ(1u, protocol.Requests().size());
}

// Without a result the job must still end, or the flash queue would wait on it for ever.
TEST(BaseJob, TransactionExceptionLeavesThePassAndEndsTheJobOnce)
{
    ScriptedCommandProtocol protocol;
    protocol.outcome = ScriptedCommandProtocol::Outcome::Throw;
    protocol.exception = std::make_exception_ptr(std::runtime_error("transport broke"));
    CommandProtocolFactory factory(nullptr);
    const auto job = std::make_shared<EraseJob>(factory, 1, 3, nullptr);
    JobSignals events;
    events.Watch(*job);
    WritePassDriver passes(protocol);

    // The caller gets the transaction's exception, and by the time it arrives the job must already
    // have ended.
    EXPECT_THROW(passes.Pass(*job), std::runtime_error);
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());

    // Another pass over the ended job must neither send a request nor emit Finished again, as the
    // two counts below show.
    passes.Pass(*job);
    EXPECT_EQ(1u, protocol.Requests().size());
    EXPECT_EQ(1u, events.Finished().size());
}

// A slot that throws must not leave the job in flight, nor let it report twice.
TEST_F(FlashJobTest, ThrowingSlotLeavesThePassAndEndsTheJobOnce)
{
    const struct
    {
        const char* name;
        uint8_t sectors;
        bool onProgress;
        JobStatus status;
    } cases[] = {
        // The job stops there: its later packets are dropped.
        {"progress slot", 3, true, JobStatus::Failure},
        // Finished was already emitted; it is not emitted again.
        {"finished slot", 1, false, JobStatus::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator keeps its requests across the cases, so each case is measured against the
        // count before it.
        const std::size_t sentBefore = Requests(ModuleSimulator::EraseSub).size();
        const auto job = std::make_shared<EraseJob>(factory, 1, c.sectors, &logger);
        JobSignals events;
        // Watch comes before the throwing slot is connected. Qt calls slots in the order of their
        // connection, so the signal is recorded before the exception cuts the emission short.
        events.Watch(*job);
        if (c.onProgress)
            QObject::connect(job.get(), &IJob::Progress, job.get(), [](uint32_t) { throw std::runtime_error("slot"); });
        else
            QObject::connect(job.get(), &IJob::Finished, job.get(),
                             [](JobStatus) { throw std::runtime_error("slot"); });

        EXPECT_THROW(passes.Pass(*job), std::runtime_error);
        EXPECT_TRUE(job->IsDone());
        EXPECT_EQ(std::vector<JobStatus>{c.status}, events.Finished());

        // The job is already done, so these passes must send nothing. For the progress case that
        // leaves one request in total out of three sectors.
        passes.RunUntilDone(*job);
        passes.Pass(*job);
        EXPECT_EQ(sentBefore + 1, Requests(ModuleSimulator::EraseSub).size());
        EXPECT_EQ(1u, events.Finished().size());
    }
}

// The controller drops the futures behind a failed one unwaited; the job's must still end it.
TEST_F(FlashJobTest, CompletionDroppedUnrunEndsTheJobOnce)
{
    const struct
    {
        const char* name;
        bool finishedSlotThrows;
    } cases[] = {{"quiet slots", false}, {"a throwing finished slot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t loggedBefore = Logged(Level::Error).size();
        const auto job = std::make_shared<EraseJob>(factory, 7, 2, &logger);
        JobSignals events;
        events.Watch(*job);
        // In this test Finished is emitted while an unrun future is being destroyed. An exception
        // that leaves a destructor terminates the program, so the slot's exception has to be held
        // back there.
        if (c.finishedSlotThrows)
            QObject::connect(job.get(), &IJob::Finished, job.get(),
                             [](JobStatus) { throw std::runtime_error("slot"); });

        std::vector<std::future<void>> earlier;
        // This future stands ahead of the job's own. Waiting in order throws here first, so the
        // job's future is destroyed without having run.
        earlier.push_back(Throwing("an earlier write failed"));
        EXPECT_THROW(passes.Pass(*job, std::move(earlier)), std::runtime_error);

        EXPECT_TRUE(job->IsDone());
        EXPECT_EQ(std::vector<JobStatus>{JobStatus::Failure}, events.Finished());
        EXPECT_TRUE(events.Progress().empty());
        const auto errors = Logged(Level::Error);
        // Makes sure that errors[loggedBefore], the first error logged by this case, exists before
        // it is read. Further errors may follow it, so the count is not fixed.
        ASSERT_LT(loggedBefore, errors.size());
        EXPECT_EQ(protocol.GetId() + " Command dropped before its completion ran", errors[loggedBefore]);
    }
    // The transactions were deferred to the dropped futures: nothing went out.
    EXPECT_TRUE(Requests(ModuleSimulator::EraseSub).empty());
}

// The owner may drop a job while its command is in flight; the completion must not reach it.
TEST_F(FlashJobTest, DroppedJobReportsNothingWhenItsCommandCompletes)
{
    bool called = false;
    auto job = std::make_shared<CrcJob>(factory, 2, [&](uint16_t) { called = true; }, &logger);
    std::vector<std::future<void>> futures;
    job->Process(protocol, futures);
    const std::weak_ptr<CrcJob> watch = job;
    // This is the only strong reference the test holds. The weak pointer expires only if neither
    // the pending future nor its handlers keep the job alive.
    job.reset();
    EXPECT_TRUE(watch.expired());

    WaitInOrder(futures);
    EXPECT_FALSE(called);
    // The command itself still goes out; only the report to the dropped job is left out.
    EXPECT_EQ(1u, Requests(ModuleSimulator::CrcSub).size());
}

TEST_F(FlashJobTest, JobsRefuseWhatTheyCannotSend)
{
    const std::vector<uint8_t> bytes(58);
    // The block cases build their job with size 0, which the constructor accepts, so the refusal
    // comes from WriteBlock or ReadBlock. The write without data uses size 10, since a null
    // pointer is refused only when there are bytes to send.
    const struct
    {
        const char* name;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"58-byte write block",
         [&] { WriteJob(factory, bytes.data(), 0, 0, 0, nullptr).WriteBlock(bytes.data(), 58, 0, 0); },
         "PreCondition size <= MaximumCapacity"},
        {"empty write block", [&] { WriteJob(factory, bytes.data(), 0, 0, 0, nullptr).WriteBlock(bytes.data(), 0, 0, 0); },
         "PreCondition size > 0"},
        {"write block without data", [&] { WriteJob(factory, bytes.data(), 0, 0, 0, nullptr).WriteBlock(nullptr, 4, 0, 0); },
         "PreCondition data"},
        {"write without data", [&] { WriteJob(factory, nullptr, 10, 0, 0, nullptr); }, "PreCondition data || size <= 0"},
        {"61-byte read block",
         [&] { ReadJob(factory, std::make_shared<std::vector<uint8_t>>(), 0, 0, 0, nullptr).ReadBlock(0, 0, 61); },
         "PreCondition count <= MaximumCapacity"},
        {"read without a vector", [&] { ReadJob(factory, nullptr, 10, 0, 0, nullptr); }, "PreCondition _data"},
        // Its handlers hold it weakly, so a job not held by a shared pointer could never end.
        {"job not held by a shared pointer",
         [&] {
             // No shared pointer owns a job on the stack, so a weak pointer to it is expired from
             // the start and Process throws before it sends anything.
             EraseJob job(factory, 1, 1, nullptr);
             std::vector<std::future<void>> futures;
             job.Process(protocol, futures);
         },
         "PreCondition !job.expired()"},
    };
    for (const auto& c : cases) {
        try {
            c.act();
            ADD_FAILURE() << c.name;
        } catch (const PreCondition& e) {
            EXPECT_STREQ(c.message, e.what()) << c.name;
        }
    }
    EXPECT_TRUE(communication.Writes().empty());
}

// The transaction runs on the module's task-queue thread; every callback on the thread that waits.
TEST(BaseJob, SignalsRunOnTheThreadThatWaitsForThePass)
{
    Oru::DevireController::ModuleTaskQueue queue;
    ScriptedCommunication communication;
    ModuleSimulator simulator;
    communication.SetResponder([&simulator](const std::vector<uint8_t>& request) {
        const auto replies = simulator.Answer(request.data(), request.size());
        return ScriptedCommunication::Answer(replies.begin(), replies.end());
    });
    Oru::DevireController::Tessolan::CommunicationProtocolTessolan protocol(queue, Oru::Testing::Borrowed(communication), {});

    // The dispatcher reads this flag between calls of DispatchTasks, so it is atomic and join can
    // return soon after it is set.
    std::atomic<bool> stop{false};
    std::thread dispatcher([&] {
        while (!stop.load())
            queue.DispatchTasks(5);
    });
    // Until the dispatcher has taken the queue over, this thread's transactions would run here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline keeps this loop from spinning for ever if the dispatcher never takes over.
    while (!queue.IsThreadProcessing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(queue.IsThreadProcessing());

    CommandProtocolFactory factory(nullptr);
    const std::vector<uint8_t> data = Pattern(300);
    const auto job = std::make_shared<WriteJob>(factory, data.data(), 300, 5, 0, nullptr);
    JobSignals events;
    events.Watch(*job);
    WritePassDriver passes(protocol);
    passes.RunUntilDone(*job);
    // Stopped only after the job is done, because its transactions need the dispatcher to run
    // them.
    stop.store(true);
    dispatcher.join();

    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, events.Finished());
    const auto threads = events.Threads();
    // A block holds fewer than 58 bytes, so 300 bytes need six blocks. Six Progress signals and
    // one Finished make seven entries.
    ASSERT_EQ(7u, threads.size());
    for (const auto& thread : threads)
        EXPECT_EQ(std::this_thread::get_id(), thread);
    for (const auto& write : communication.Writes())
        EXPECT_NE(std::this_thread::get_id(), write.thread);
    // Read after the join, when no other thread can still be using the simulator.
    EXPECT_EQ(data, simulator.Read(5, 0, 300));
}
