// The Tessolan flash feature against a simulated module: job order and pacing, callbacks and their threads, job count, failures and destruction.
#include "Oru/DevireController/Tessolan/Features/Flash.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/DevireController/Module.h"
#include "Oru/Wy/Core/Crc16.h"

#include "lib/Oru/DevireController/Features/Jobs/FlashJobFixture.h"

#include "support/FakeModuleInformation.h"
#include "support/ScriptedCommandProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Oru::Testing;
using Oru::DevireController::Features::IJob;
using Oru::DevireController::Features::JobStatus;
using Oru::DevireController::Tessolan::Features::Flash;

namespace {

using Level = oru::logging::ILogger::Level;
using Bytes = std::vector<uint8_t>;

// `count` copies of `token`, separated by blanks.
std::string Times(const std::string& token, int count)
{
    // A blank goes in front of each copy but the first, so there is none at the end: Times("W", 3)
    // gives "W W W", and a count of 0 gives an empty string. The result can therefore be joined
    // with other pieces and compared with a whole timeline from Passes.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : " ") + token;
    return text;
}

// Two-way on purpose: whatever is not Success reads "failed", so the expected notes need only two
// words.
std::string Status(JobStatus status)
{
    return status == JobStatus::Success ? "ok" : "failed";
}

// Deferred, so the lambda runs on the thread that waits for the future, at the moment it waits,
// and the exception comes out of that wait. A future that is dropped without a wait throws
// nothing.
std::future<void> Throwing(const char* what)
{
    return std::async(std::launch::deferred, [what] { throw std::runtime_error(what); });
}

} // namespace

// The feature drives its jobs through the real command transaction to a
// ModuleSimulator; each pass waits for its futures on this thread, which
// also dispatches the task queue, as in a program's main loop.
class FlashFeatureTest : public FlashJobTest
{
protected:
    // The flash requests written so far, one letter each.
    std::string Sent() const
    {
        // The second byte picks the letter: 0 is W, 1 is E, 2 is C and 3 is R. The size test comes
        // first so that a short write is not read past its end, and the test against 4 keeps the
        // index inside the four letters.
        std::string letters;
        for (const auto& write : communication.Writes()) {
            if (write.bytes.size() >= 2 && write.bytes[0] == ModuleSimulator::FlashCommand && write.bytes[1] < 4)
                letters += "WECR"[write.bytes[1]];
        }
        return letters;
    }

    // Runs `count` write passes of `feature`: for each pass the letters of the
    // requests it sent (a retry sends twice), or '.' for none, blank-separated.
    std::string Passes(int count, Flash* feature = nullptr)
    {
        // Tests that build their own feature pass it in; the others run the fixture's one.
        Flash& target = feature ? *feature : *flash;
        std::string timeline;
        for (int i = 0; i < count; ++i) {
            // Counted before the pass runs, so a completion that fires inside it notes this pass's
            // number, and the first pass is 1.
            ++pass;
            // The recorded writes only grow, so the length before the pass marks where this pass's
            // letters start. With "WW" before and "WWC" after, the pass contributes "C".
            const std::size_t before = Sent().size();
            // A pass may hand out at most one future, since the feature has at most one packet
            // under way. An idle pass adds none, which is why the check is an upper bound and not
            // an equality.
            const std::size_t appended = passes.Pass(target);
            EXPECT_GE(1u, appended) << "pass " << pass;
            const std::string sent = Sent().substr(before);
            timeline += (i == 0 ? "" : " ") + (sent.empty() ? std::string(".") : sent);
        }
        return timeline;
    }

    // A completion function that notes the job's name, its status and the pass.
    std::function<void(JobStatus)> Note(const std::string& name)
    {
        // The name is copied because the function outlives this call, while the pass number is
        // read when the job ends, not when it is submitted. The notes have no lock, so these
        // functions must run on the test's own thread.
        return [this, name](JobStatus status) { notes.push_back(name + ' ' + Status(status) + " @" + std::to_string(pass)); };
    }

    // The vector is held by reference and must outlive every report that can still reach this
    // function. Sector and offset are folded into one number so that a whole run compares as a
    // plain list.
    std::function<void(uint16_t, uint16_t)> RecordProgress(std::vector<uint32_t>& into)
    {
        return [&into](uint16_t sector, uint16_t offset) { into.push_back(Index(sector, offset)); };
    }

    // Shared so that a test can drop the feature in the middle of a job or hand it to a module as
    // a second owner.
    std::shared_ptr<Flash> flash = std::make_shared<Flash>(factory, &logger);
    // The passes run by Passes so far.
    int pass = 0;
    // One entry per ended job in the order of the ends, such as "write ok @88".
    std::vector<std::string> notes;
};

// 87 blocks of 57 bytes cover 4959 of the 5000 bytes and the 88th carries the last 41; 83 reads of
// 60 cover 4980 and the 84th fetches 20. That makes 172 packets, so pass 173 is the first idle
// one.
TEST_F(FlashFeatureTest, WriteThenReadGivesBackTheBytesOnePacketPerPass)
{
    std::vector<uint32_t> progress;
    flash->OnProgress(RecordProgress(progress));
    const Bytes data = Pattern(5000);
    flash->Write(data.data(), 5000, 3, 0, Note("write"));
    // The target is not empty beforehand: the two bytes must still stand in front afterwards,
    // which shows that a read appends to the vector instead of replacing its content.
    const auto read = std::make_shared<Bytes>(Bytes{0xAB, 0xCD});
    flash->Read(read, 5000, 3, 0, Note("read"));

    // 88 blocks of up to 57 bytes, then 84 of up to 60, the read's first in
    // the pass right after the write's last.
    EXPECT_EQ(Times("W", 88) + ' ' + Times("R", 84) + " .", Passes(173));
    EXPECT_EQ((std::vector<std::string>{"write ok @88", "read ok @172"}), notes);

    Bytes expected{0xAB, 0xCD};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(expected, *read);
    EXPECT_EQ(data, simulator.Read(3, 0, 5000));

    // The expected reports are the start of each block, not its end: 0, 57, 114 and so on for the
    // write, then 0, 60, 120 for the read. A report of the end would shift the whole list by one
    // block.
    std::vector<uint32_t> blocks;
    for (uint16_t offset = 0; offset < 5000; offset += 57)
        blocks.push_back(Index(3, offset));
    for (uint16_t offset = 0; offset < 5000; offset += 60)
        blocks.push_back(Index(3, offset));
    EXPECT_EQ(blocks, progress);
    EXPECT_EQ(0, flash->GetJobCount());
}

// 71 blocks of 57 bytes cover 4047 bytes, and the remaining 49 need a 72nd. The extra pass shows
// that nothing follows the last block.
TEST_F(FlashFeatureTest, SectorWriteTakesSeventyTwoPasses)
{
    const Bytes data = Pattern(4096);
    flash->Write(data.data(), 4096, 1, 0, Note("write"));
    EXPECT_EQ(Times("W", 72) + " .", Passes(73));
    EXPECT_EQ(std::vector<std::string>{"write ok @72"}, notes);
}

// The 5000 bytes fill sector 20 and the first 904 bytes of sector 21, while sector 22 stays
// erased. The three CRC jobs thus meet a full, a partly written and an untouched sector.
TEST_F(FlashFeatureTest, CrcIsThatOfWhatWasWritten)
{
    const Bytes data = Pattern(5000, 3);
    flash->Write(data.data(), 5000, 20, 0, Note("write"));
    std::vector<uint16_t> crcs;
    std::vector<std::string> order;
    // Set after the write was submitted: only the CRC jobs report progress.
    flash->OnProgress([&](uint16_t sector, uint16_t) { order.push_back("progress " + std::to_string(sector)); });
    // The sector is captured by value because the callback runs in a later pass, when the loop
    // variable is gone; the two lists are captured by reference and live until the end of the
    // test.
    for (uint16_t sector : {20, 21, 22}) {
        flash->Crc(sector, [&, sector](uint16_t crc) {
            crcs.push_back(crc);
            order.push_back("crc " + std::to_string(sector));
        });
    }
    EXPECT_EQ(Times("W", 88) + " C C C .", Passes(92));

    // This yields one value for each 4096 bytes, two here. The rest of the second block counts as
    // 0xFF, which is what the unwritten part of sector 21 holds.
    std::vector<unsigned short> expected = Oru::Wy::Core::Crc16::GetValues(data.data(), 5000, 4096, 0xFF);
    const Bytes erased(4096, 0xFF);
    // The third value comes from a whole sector of 0xFF, as nothing was written to sector 22.
    expected.push_back(Oru::Wy::Core::Crc16::GetValues(erased.data(), 4096, 4096, 0xFF).front());
    EXPECT_EQ(std::vector<uint16_t>(expected.begin(), expected.end()), crcs);
    // Each CRC arrives before the progress of its packet.
    EXPECT_EQ((std::vector<std::string>{"crc 20", "progress 20", "crc 21", "progress 21", "crc 22", "progress 22"}),
              order);
}

// All four sectors get their own pattern first, so an erase that starts too early or runs too far
// shows up in sector 4 or 7. Each erased sector costs one request and one pass.
TEST_F(FlashFeatureTest, EraseClearsItsSectorsOnly)
{
    for (uint16_t sector = 4; sector <= 7; ++sector)
        simulator.Write(sector, 0, Pattern(4096, sector));
    std::vector<uint32_t> progress;
    flash->OnProgress(RecordProgress(progress));

    const std::shared_ptr<IJob> job = flash->Erase(5, 2);
    ASSERT_TRUE(job);
    // Connected after Erase returned, on the pass's thread: nothing is missed.
    JobSignals events;
    events.Watch(*job);

    EXPECT_EQ("E E .", Passes(3));
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, events.Finished());
    EXPECT_EQ((std::vector<uint32_t>{Index(5, 0), Index(6, 0)}), events.Progress());
    // The job's own signal and the feature's progress function must tell the same story, in the
    // same order.
    EXPECT_EQ(events.Progress(), progress);
    EXPECT_EQ(Pattern(4096, 4), simulator.Read(4, 0, 4096));
    EXPECT_EQ(Bytes(4096, 0xFF), simulator.Read(5, 0, 4096));
    EXPECT_EQ(Bytes(4096, 0xFF), simulator.Read(6, 0, 4096));
    EXPECT_EQ(Pattern(4096, 7), simulator.Read(7, 0, 4096));
}

// The two idle passes at the start are counted too, which is why the first job ends in pass 4: its
// 100 bytes take two packets, 57 and 43. The four jobs behind it need one packet each and end in
// passes 5 to 8.
TEST_F(FlashFeatureTest, JobsRunOneAfterTheOtherInSubmissionOrder)
{
    // An idle feature sends and logs nothing.
    EXPECT_EQ(". .", Passes(2));
    EXPECT_TRUE(logger.Records().empty());

    const Bytes data = Pattern(100);
    flash->Write(data.data(), 100, 1, 0, Note("write 1"));
    const std::shared_ptr<IJob> erase = flash->Erase(2, 1);
    // Erase takes no completion function, so the end is observed through the signal. The direct
    // connection runs the note while the signal is emitted, so it sees the number of the current
    // pass.
    QObject::connect(erase.get(), &IJob::Finished, erase.get(), Note("erase"), Qt::DirectConnection);
    flash->Crc(1, [this](uint16_t) { notes.push_back("crc @" + std::to_string(pass)); });
    const auto read = std::make_shared<Bytes>();
    flash->Read(read, 50, 1, 10, Note("read"));
    flash->Write(data.data(), 10, 2, 0, Note("write 2"));
    EXPECT_EQ(5, flash->GetJobCount());

    EXPECT_EQ("W W E C R W . .", Passes(8));
    EXPECT_EQ((std::vector<std::string>{"write 1 ok @4", "erase ok @5", "crc @6", "read ok @7", "write 2 ok @8"}),
              notes);
    // The read starts at offset 10 of what the first job wrote, so it returns bytes 10 to 59 of
    // the pattern.
    EXPECT_EQ(Bytes(data.begin() + 10, data.begin() + 60), *read);
    // Once, in the pass after the last job ended.
    const std::vector<std::string> messages = logger.Messages();
    // Two idle passes follow the last job, yet the message comes once: it marks the change from
    // busy to idle, not each idle pass.
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), "No job remaining"));
    EXPECT_EQ("No job remaining", messages.back());
}

// When the first job ends, two are waiting, and its completion then adds a CRC job. So the second
// end also sees two (third and CRC), the third sees one and the CRC sees none.
TEST_F(FlashFeatureTest, JobCountLeavesOutTheJobBeingCarriedOut)
{
    const Bytes data = Pattern(57);
    std::vector<std::string> counts;
    // The count is read when the returned function runs, inside the completion, and not when the
    // job is submitted.
    const auto count = [&](const std::string& name) {
        return [&, name](JobStatus) { counts.push_back(name + ' ' + std::to_string(flash->GetJobCount())); };
    };
    flash->Write(data.data(), 57, 1, 0, [&](JobStatus status) {
        count("first")(status);
        // Submitted from inside a completion: it waits behind the others.
        flash->Crc(1, [&](uint16_t) { counts.push_back("crc " + std::to_string(flash->GetJobCount())); });
    });
    flash->Write(data.data(), 57, 2, 0, count("second"));
    flash->Write(data.data(), 57, 3, 0, count("third"));
    EXPECT_EQ(3, flash->GetJobCount());
    // Stopping the module leaves the jobs queued.
    flash->Stop();
    EXPECT_EQ(3, flash->GetJobCount());

    EXPECT_EQ("W W W C .", Passes(5));
    EXPECT_EQ((std::vector<std::string>{"first 2", "second 2", "third 1", "crc 0"}), counts);
}

// The job behind a failed one must start in the next pass and not be affected.
TEST_F(FlashFeatureTest, TimedOutPacketFailsItsJobAndTheNextOneStarts)
{
    // The third block and its retry go unanswered.
    simulator.InjectFault(ModuleSimulator::WriteSub, 2, Fault::Silence, 2);
    std::vector<uint32_t> progress;
    flash->OnProgress(RecordProgress(progress));
    // 200 bytes make blocks of 57, 57, 57 and 29. The third fails after its retry, shown as "WW"
    // in one pass, and the fourth is not sent at all because the job ends there.
    const Bytes data = Pattern(200);
    flash->Write(data.data(), 200, 8, 0, Note("write"));
    uint16_t crc = 0;
    flash->Crc(8, [&](uint16_t value) { crc = value; });

    EXPECT_EQ("W W WW C .", Passes(5));
    EXPECT_EQ(std::vector<std::string>{"write failed @3"}, notes);
    // Only answered packets report progress: the write's two blocks at 0 and 57, then the packet
    // of the CRC job at offset 0.
    EXPECT_EQ((std::vector<uint32_t>{Index(8, 0), Index(8, 57), Index(8, 0)}), progress);
    EXPECT_EQ(simulator.Crc(8), crc);
    // The two answered blocks, 114 bytes, stay in the flash; a failed write is not rolled back.
    // The other 86 bytes remain erased.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 114), simulator.Read(8, 0, 114));
    EXPECT_EQ(Bytes(86, 0xFF), simulator.Read(8, 114, 86));
}

// A CRC callback has no status to pass on, so a failed request leaves it uncalled. The write
// submitted behind it shows that the queue still moves on.
TEST_F(FlashFeatureTest, FailedCrcRequestCallsNothing)
{
    const struct
    {
        const char* name;
        Fault fault;
        std::size_t times;
    } cases[] = {
        {"no reply", Fault::Silence, 2},
        {"reply without a CRC", Fault::ShortReply, 1},
    };
    // Counts the CRC requests the simulator has seen, as it is shared by both cases. The silent
    // case uses up two of them, the request and its retry, so the next fault has to be placed at
    // index 2.
    std::size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.InjectFault(ModuleSimulator::CrcSub, index, c.fault, c.times);
        index += c.times;
        Flash feature(factory, &logger);
        std::vector<uint32_t> progress;
        feature.OnProgress(RecordProgress(progress));
        bool called = false;
        feature.Crc(4, [&](uint16_t) { called = true; });
        const Bytes data = Pattern(10);
        feature.Write(data.data(), 10, 4, 0, Note("write"));

        Passes(2, &feature);
        EXPECT_FALSE(called);
        // The single entry comes from the write; the failed CRC packet reports no progress.
        EXPECT_EQ(std::vector<uint32_t>{Index(4, 0)}, progress);
        ASSERT_EQ(1u, notes.size());
        // Only the start of the note is compared, because the pass number keeps counting from one
        // case to the next.
        EXPECT_EQ(0u, notes.back().find("write ok"));
        notes.clear();
    }
}

// Without an end for a throwing or dropped completion, the queue would wait on that job for ever.
TEST_F(FlashFeatureTest, JobWhoseCompletionThrowsOrIsDroppedStillEndsOnce)
{
    const struct
    {
        const char* name;
        // Bytes of the first job: 57 per packet.
        int size;
        bool finishedThrows;
        bool progressThrows;
        bool dropFirstPass;
        // Three passes: the one that throws, the one that runs the second job, and an idle one.
        const char* timeline;
        const char* firstEnd;
    } cases[] = {
        {"completion function throws", 57, true, false, false, "W W .", "first ok @1"},
        {"progress function throws", 171, false, true, false, "W W .", "first failed @1"},
        {"completion dropped unrun", 171, false, false, true, ". W .", "first failed @1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flash feature(factory, &logger);
        // Restarted for each case so that the expected "@1" and "@2" hold in all of them.
        pass = 0;
        notes.clear();
        feature.OnProgress([&](uint16_t sector, uint16_t) {
            // Only the first job writes to sector 1, so the second job's progress does not throw
            // and it can end normally.
            if (c.progressThrows && sector == 1)
                throw std::runtime_error("progress");
        });
        const Bytes data = Pattern(static_cast<std::size_t>(c.size));
        feature.Write(data.data(), c.size, 1, 0, [&](JobStatus status) {
            // The end is noted before the throw. A job ended a second time because of the
            // exception would therefore leave a second note.
            Note("first")(status);
            if (c.finishedThrows)
                throw std::runtime_error("completion");
        });
        feature.Write(data.data(), 57, 2, 0, Note("second"));

        const std::size_t before = Sent().size();
        // Counted by hand, because this pass must be run directly to catch its exception instead
        // of going through Passes.
        ++pass;
        std::vector<std::future<void>> earlier;
        if (c.dropFirstPass)
            earlier.push_back(Throwing("an earlier write failed"));
        // The futures are waited on in order. In the last case the earlier one throws first, so
        // the feature's own future is discarded without being waited on: nothing is sent, shown as
        // ".", and the job must still end as failed. The 171-byte jobs have two more packets to
        // go, and the timelines show that these are not sent.
        EXPECT_THROW(passes.Pass(feature, std::move(earlier)), std::runtime_error);
        const std::string first = Sent().substr(before);
        EXPECT_EQ(c.timeline, (first.empty() ? std::string(".") : first) + ' ' + Passes(2, &feature));
        EXPECT_EQ((std::vector<std::string>{c.firstEnd, "second ok @2"}), notes);
    }
}

// An empty function stands for "no callback": it must not throw std::bad_function_call in the pass.
TEST_F(FlashFeatureTest, EmptyFunctionsMeanNoCallback)
{
    flash->OnProgress({});
    const Bytes data = Pattern(70);
    flash->Write(data.data(), 70, 6, 0, {});
    const auto read = std::make_shared<Bytes>();
    flash->Read(read, 70, 6, 0, {});
    flash->Crc(6, {});
    // The only job with a callback comes last. Its note in pass 6 shows that the five packets
    // before it (57 and 13 bytes written, 60 and 10 read, one CRC) went through without one.
    flash->Write(data.data(), 1, 7, 0, Note("last"));

    EXPECT_EQ("W W R R C W .", Passes(7));
    EXPECT_EQ(data, *read);
    EXPECT_EQ(std::vector<std::string>{"last ok @6"}, notes);
}

TEST_F(FlashFeatureTest, ProgressGoesToTheFunctionSetAtEachReport)
{
    // Whether a job reports progress is settled when it is submitted, but which function receives
    // the report is looked up each time. The second job's three blocks, at 0, 57 and 114,
    // therefore go to the first function, to the second one and to nobody.
    const Bytes data = Pattern(171);
    // Submitted before any progress function: it never reports progress.
    flash->Write(data.data(), 114, 1, 0, Note("before"));
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    flash->OnProgress(RecordProgress(first));
    flash->Write(data.data(), 171, 2, 0, Note("after"));

    EXPECT_EQ("W W W", Passes(3));
    EXPECT_EQ(std::vector<uint32_t>{Index(2, 0)}, first);
    flash->OnProgress(RecordProgress(second));
    EXPECT_EQ("W", Passes(1));
    EXPECT_EQ(std::vector<uint32_t>{Index(2, 57)}, second);
    // Cleared while the job runs: its last report goes nowhere.
    flash->OnProgress({});
    EXPECT_EQ("W .", Passes(2));
    EXPECT_EQ(1u, first.size());
    EXPECT_EQ(1u, second.size());
    EXPECT_EQ((std::vector<std::string>{"before ok @2", "after ok @5"}), notes);
}

// A job with nothing to send, or without a transaction, fails inside the write-pass call, before any wait.
TEST_F(FlashFeatureTest, JobThatCannotSendFailsInsideTheWritePassCall)
{
    const Bytes data = Pattern(57);
    // Stands in for the real protocol in one case, where it provides no transaction for the
    // request.
    ScriptedCommandProtocol refusing;
    refusing.outcome = ScriptedCommandProtocol::Outcome::Invalid;
    const struct
    {
        const char* name;
        std::function<void(Flash&, std::vector<std::string>&)> submit;
        bool refused;
    } cases[] = {
        {"erase of 0 sectors",
         [](Flash& feature, std::vector<std::string>& ends) {
             const auto job = feature.Erase(7, 0);
             QObject::connect(
                 job.get(), &IJob::Finished, job.get(),
                 [&ends](JobStatus status) { ends.push_back("erase " + Status(status)); }, Qt::DirectConnection);
         },
         false},
        {"write of 0 bytes",
         [&](Flash& feature, std::vector<std::string>& ends) {
             feature.Write(data.data(), 0, 7, 0, [&ends](JobStatus status) { ends.push_back("write " + Status(status)); });
         },
         false},
        {"read of 0 bytes",
         [](Flash& feature, std::vector<std::string>& ends) {
             feature.Read(std::make_shared<Bytes>(), 0, 7, 0,
                          [&ends](JobStatus status) { ends.push_back("read " + Status(status)); });
         },
         false},
        {"no transaction",
         [&](Flash& feature, std::vector<std::string>& ends) {
             feature.Write(data.data(), 57, 7, 0, [&ends](JobStatus status) { ends.push_back("write " + Status(status)); });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flash feature(factory, &logger);
        std::vector<std::string> ends;
        c.submit(feature, ends);
        // Waits behind the failing job in each case, to show that the failure does not hold up the
        // queue.
        feature.Crc(7, [&ends](uint16_t) { ends.push_back("crc"); });
        const std::size_t sentBefore = Sent().size();

        std::vector<std::future<void>> futures;
        if (c.refused)
            feature.WriteModified(refusing, futures);
        else
            feature.WriteModified(protocol, futures);
        // No future means there is nothing to wait for, so the one end found below must have been
        // reported during the call itself.
        EXPECT_TRUE(futures.empty());
        ASSERT_EQ(1u, ends.size());
        EXPECT_NE(std::string::npos, ends.front().find("failed"));
        EXPECT_EQ(sentBefore, Sent().size());

        // The next job starts in the next pass.
        EXPECT_EQ("C", Passes(1, &feature));
        EXPECT_EQ(2u, ends.size());
    }
    // Only the last case uses this protocol, and its job asked once: a refused request is not
    // tried again.
    EXPECT_EQ(1u, refusing.Requests().size());
}

// A completion that ends the program runs a last write pass; inside the pass that failed the job it must not deadlock.
TEST_F(FlashFeatureTest, CompletionMayRunAWritePassFromInsideOne)
{
    // Erasing 0 sectors has nothing to send, so this job fails within the outer write pass, and
    // its signal handler starts the inner one.
    const std::shared_ptr<IJob> empty = flash->Erase(7, 0);
    std::string inner;
    QObject::connect(
        empty.get(), &IJob::Finished, empty.get(),
        [&](JobStatus) {
            const std::size_t before = Sent().size();
            // Enters the same feature again while the outer call is still on the stack. A lock
            // held while the signal is emitted would block here for ever. The inner pass takes the
            // CRC job, so the "C" counted by the outer pass is this same request.
            passes.Pass(*flash);
            inner = Sent().substr(before);
        },
        Qt::DirectConnection);
    flash->Crc(7, {});
    const Bytes data = Pattern(10);
    flash->Write(data.data(), 10, 7, 0, Note("write"));

    EXPECT_EQ("C", Passes(1));
    EXPECT_EQ("C", inner);
    // The outer call did not send the write as well: it is still queued and goes out in pass 2.
    EXPECT_EQ("W .", Passes(2));
    EXPECT_EQ(std::vector<std::string>{"write ok @2"}, notes);
}

TEST_F(FlashFeatureTest, DestroyingTheFeatureReportsNothingForItsJobs)
{
    std::vector<uint32_t> progress;
    flash->OnProgress(RecordProgress(progress));
    const Bytes data = Pattern(171);
    flash->Write(data.data(), 171, 1, 0, Note("current"));
    flash->Read(std::make_shared<Bytes>(), 10, 1, 0, Note("waiting"));
    // Held weakly so that the test does not keep the job alive; once the feature is gone, the job
    // must be gone too.
    std::weak_ptr<IJob> erase = flash->Erase(3, 1);
    // One of three blocks is sent, so the feature is destroyed with one job half done and two more
    // waiting.
    EXPECT_EQ("W", Passes(1));

    flash.reset();
    EXPECT_TRUE(erase.expired());
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(std::vector<uint32_t>{Index(1, 0)}, progress);
}

TEST_F(FlashFeatureTest, ModuleWritesItAndDropsItsJobsWhenDestroyed)
{
    using Oru::DevireController::Module;
    auto owned = std::make_unique<ScriptedCommunication>();
    // Kept because ownership moves into the module below; the reference is good only as long as
    // the module lives.
    ScriptedCommunication& wire = *owned;
    wire.SetResponder([this](const Bytes& request) {
        const std::vector<Bytes> replies = simulator.Answer(request.data(), request.size());
        return ScriptedCommunication::Answer(replies.begin(), replies.end());
    });
    const Oru::DevireController::ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    std::shared_ptr<Module> module = Module::Create(
        std::move(owned),
        std::make_shared<FakeModuleInformation>(Oru::DevireController::ModuleType::A_10Buttons,
                                                Oru::DevireController::ModulePosition::Left),
        onButtonsUpdated, nullptr);
    module->AddFeature(flash);
    // Found by the general feature type, not the Tessolan one; the address check shows that it is
    // the same object and not a copy.
    Oru::DevireController::Features::Flash& found = module->Get<Oru::DevireController::Features::Flash>();
    EXPECT_EQ(flash.get(), &found);

    const Bytes data = Pattern(171);
    found.Write(data.data(), 171, 1, 0, Note("current"));
    found.Write(data.data(), 10, 2, 0, Note("waiting"));
    // The module itself serves as the task queue of this protocol.
    Oru::DevireController::Tessolan::CommunicationProtocolTessolan moduleProtocol(*module, Oru::Testing::Borrowed(wire), {});
    std::vector<std::future<void>> futures;
    module->WriteModified(moduleProtocol, futures);
    EXPECT_EQ(1u, futures.size());
    WaitInOrder(futures);
    EXPECT_EQ(1u, wire.Writes().size());
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 57), simulator.Read(1, 0, 57));

    // The test's own share goes first, so that destroying the module releases the last one and the
    // feature dies with its jobs unfinished. The reference obtained from the module is invalid
    // from then on.
    flash.reset();
    module.reset();
    EXPECT_TRUE(notes.empty());
}

// A submitter may keep an erase job; its reports must not reach into a feature that is gone.
TEST_F(FlashFeatureTest, KeptJobReportsSafelyAfterTheFeatureIsGone)
{
    std::vector<uint32_t> progress;
    flash->OnProgress(RecordProgress(progress));
    const std::shared_ptr<IJob> job = flash->Erase(3, 1);
    JobSignals events;
    events.Watch(*job);
    std::vector<std::future<void>> futures;
    // The packet is prepared but its future is not waited on yet, so the feature can be destroyed
    // between the two steps.
    flash->WriteModified(protocol, futures);
    flash.reset();

    WaitInOrder(futures);
    EXPECT_EQ(std::vector<JobStatus>{JobStatus::Success}, events.Finished());
    // The progress function still gets the report although the feature it was set on no longer
    // exists, so the job cannot be reaching it through the feature.
    EXPECT_EQ(std::vector<uint32_t>{Index(3, 0)}, progress);
}

TEST_F(FlashFeatureTest, SubmissionsAreLoggedAtTrace)
{
    const Bytes data = Pattern(8);
    const struct
    {
        const char* name;
        std::function<void(Flash&)> submit;
        // The second number is the first sector plus the count, one past the last sector erased:
        // 65535 + 3 is logged as 65538, where 16 bits would give 2, and an erase of nothing from 7
        // reads 7-7.
        const char* line;
    } cases[] = {
        {"write", [&](Flash& f) { f.Write(data.data(), 8, 3, 100, {}); }, "Submit Write 3:100 8 bytes"},
        {"read", [](Flash& f) { f.Read(std::make_shared<Bytes>(), 64, 65535, 4095, {}); },
         "Submit Read 65535:4095 64 bytes"},
        {"crc", [](Flash& f) { f.Crc(9, {}); }, "Submit Crc 9"},
        // The end is not wrapped.
        {"erase past the last sector", [](Flash& f) { f.Erase(65535, 3); }, "Submit Erase 65535-65538 3sectors."},
        {"erase of nothing", [](Flash& f) { f.Erase(7, 0); }, "Submit Erase 7-7 0sectors."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLogger trace(Level::Trace);
        Flash traced(factory, &trace);
        c.submit(traced);
        const std::vector<LogRecord> records = trace.Records();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(Level::Trace, records.front().level);
        EXPECT_EQ(c.line, records.front().message);

        // One level coarser than trace: the same submission must leave no record.
        RecordingLogger debug(Level::Debug);
        Flash quiet(factory, &debug);
        c.submit(quiet);
        EXPECT_TRUE(debug.Records().empty());

        // Without a logger the submission must neither fail nor get lost, so the job is still
        // counted.
        Flash silent(factory, nullptr);
        c.submit(silent);
        EXPECT_EQ(1, silent.GetJobCount());
    }
}

// 60 bytes take two packets, 57 and 3. The idle passes matter as well: the first one after the
// last job is where the "No job remaining" message is due, and it must cope with having no logger.
TEST_F(FlashFeatureTest, FeatureWithoutLoggerRunsItsJobs)
{
    Flash feature(factory, nullptr);
    const Bytes data = Pattern(60);
    feature.Write(data.data(), 60, 2, 0, Note("write"));
    EXPECT_EQ("W W . .", Passes(4, &feature));
    EXPECT_EQ(std::vector<std::string>{"write ok @2"}, notes);
}

namespace {

// Notes which of the nine feature types a visit named.
class RecordingVisitor : public Oru::DevireController::Features::FeaturesVisitor
{
public:
    // Mutable because the const overloads below have to add to it.
    mutable std::vector<std::string> visits;

    void Visit(const Oru::DevireController::Features::ButtonsFeature&) const override { visits.push_back("buttons"); }
    void Visit(const Oru::DevireController::Features::IconButtonsFeature&) const override { visits.push_back("icons"); }
    void Visit(const Oru::DevireController::Features::ILedsFeature&) const override { visits.push_back("leds"); }
    void Visit(const Oru::DevireController::Features::OledFeature&) const override { visits.push_back("oled"); }
    void Visit(const Oru::DevireController::Features::KeysFeature&) const override { visits.push_back("keys"); }
    void Visit(const Oru::DevireController::Features::DialFeature&) const override { visits.push_back("dial"); }
    void Visit(const Oru::DevireController::Features::LeverFeature&) const override { visits.push_back("lever"); }
    void Visit(const Oru::DevireController::Features::HysteresisFeature&) const override { visits.push_back("hyst"); }
    // The only name that differs between the const and the non-const overloads, so the test can
    // tell which of the two was called.
    void Visit(const Oru::DevireController::Features::Flash&) const override { visits.push_back("const flash"); }
    void Visit(Oru::DevireController::Features::ButtonsFeature&) override { visits.push_back("buttons"); }
    void Visit(Oru::DevireController::Features::IconButtonsFeature&) override { visits.push_back("icons"); }
    void Visit(Oru::DevireController::Features::ILedsFeature&) override { visits.push_back("leds"); }
    void Visit(Oru::DevireController::Features::OledFeature&) override { visits.push_back("oled"); }
    void Visit(Oru::DevireController::Features::KeysFeature&) override { visits.push_back("keys"); }
    void Visit(Oru::DevireController::Features::DialFeature&) override { visits.push_back("dial"); }
    void Visit(Oru::DevireController::Features::LeverFeature&) override { visits.push_back("lever"); }
    void Visit(Oru::DevireController::Features::HysteresisFeature&) override { visits.push_back("hyst"); }
    void Visit(Oru::DevireController::Features::Flash&) override { visits.push_back("flash"); }
};

} // namespace

TEST_F(FlashFeatureTest, VisitorsSeeItAsTheFlashFeature)
{
    RecordingVisitor visitor;
    // Both calls go through the base type, so the result depends on the feature's own Accept and
    // not on the type known here.
    Oru::DevireController::Features::Feature& feature = *flash;
    feature.Accept(visitor);
    const Oru::DevireController::Features::Feature& constant = *flash;
    // The cast picks the visitor interface for constant features, and together with the const
    // reference it selects the const Accept.
    constant.Accept(static_cast<const Oru::DevireController::Features::ConstFeaturesVisitor&>(visitor));
    EXPECT_EQ((std::vector<std::string>{"flash", "const flash"}), visitor.visits);
}

// The transactions run on the task-queue thread; every callback on the thread that waits for the passes.
TEST_F(FlashFeatureTest, CallbacksRunOnTheThreadThatWaitsForThePasses)
{
    std::atomic<bool> stop{false};
    std::thread dispatcher([&] {
        while (!stop.load())
            queue.DispatchTasks(5);
    });
    // Until the dispatcher has taken the queue over, this thread's transactions would run here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline turns a dispatcher that does not take over into a failed assertion instead of a
    // hang.
    while (!queue.IsThreadProcessing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(queue.IsThreadProcessing());

    // Needs no lock as long as the rule under test holds, since all entries are then added by this
    // thread.
    std::vector<std::thread::id> threads;
    flash->OnProgress([&](uint16_t, uint16_t) { threads.push_back(std::this_thread::get_id()); });
    const auto here = [&](JobStatus) { threads.push_back(std::this_thread::get_id()); };
    const Bytes data = Pattern(120);
    flash->Write(data.data(), 120, 9, 0, here);
    const auto read = std::make_shared<Bytes>();
    flash->Read(read, 120, 9, 0, here);
    flash->Crc(9, [&](uint16_t) { threads.push_back(std::this_thread::get_id()); });
    const std::shared_ptr<IJob> erase = flash->Erase(9, 1);
    QObject::connect(erase.get(), &IJob::Finished, erase.get(), here, Qt::DirectConnection);

    const std::string timeline = Passes(10);
    stop.store(true);
    dispatcher.join();

    // 120 bytes are written as 57, 57 and 6 and read as 60 and 60. With the CRC and the erase that
    // is seven packets in ten passes, leaving three idle ones.
    EXPECT_EQ("W W W R R C E . . .", timeline);
    EXPECT_EQ(data, *read);
    // Progress for 3 + 2 + 1 + 1 packets, 3 completions and one CRC.
    ASSERT_EQ(11u, threads.size());
    for (const auto& thread : threads)
        EXPECT_EQ(std::this_thread::get_id(), thread);
    const auto writes = communication.Writes();
    ASSERT_FALSE(writes.empty());
    // The counterpart of the check above: the bytes themselves went out on another thread, so the
    // callbacks were really handed over and did not simply run where the transaction ran.
    for (const auto& write : writes)
        EXPECT_NE(std::this_thread::get_id(), write.thread);
}

// Program threads submit and replace the progress function while the pass thread takes jobs out.
TEST_F(FlashFeatureTest, SubmissionsFromSeveralThreadsRunOnceEachInTheirOrder)
{
    constexpr int Threads = 3;
    constexpr int JobsEach = 20;
    // Below the 57 bytes of a packet, so each job is exactly one request and one progress report.
    // The counts at the end rely on this.
    constexpr int Size = 30;
    std::mutex mutex;
    // Guarded by mutex: the ends as (thread, job), and their statuses.
    std::vector<std::pair<int, int>> ends;
    std::vector<JobStatus> statuses;
    // One counter per progress function. Their split depends on timing, but their sum must be
    // exact: a report lost or delivered twice during a switch would change it.
    std::atomic<int> progressA{0};
    std::atomic<int> progressB{0};
    std::atomic<bool> submitting{true};
    // Set before the first submission, because a job submitted with no progress function set would
    // not report at all and the sum would fall short.
    flash->OnProgress([&](uint16_t, uint16_t) { ++progressA; });

    std::vector<std::thread> submitters;
    for (int t = 0; t < Threads; ++t) {
        submitters.emplace_back([&, t] {
            for (int i = 0; i < JobsEach; ++i) {
                // The buffer dies at the end of each iteration, often before the job runs, so the
                // content check below holds only if Write takes the bytes over when it is called.
                // The seeds run from 0 to 59 without repeats, so swapped jobs would show.
                const Bytes data = Pattern(Size, static_cast<unsigned>(t * JobsEach + i));
                // Each thread has its own sector and each job its own 30 bytes in it, up to byte
                // 600, so no job overwrites another's data.
                flash->Write(data.data(), Size, static_cast<uint16_t>(100 + t), static_cast<uint16_t>(i * Size),
                             [&, t, i](JobStatus status) {
                                 std::lock_guard<std::mutex> lock(mutex);
                                 ends.emplace_back(t, i);
                                 statuses.push_back(status);
                             });
                // Read while the pass thread takes jobs out: never below none or above all submitted.
                const int queued = flash->GetJobCount();
                EXPECT_GE(queued, 0);
                EXPECT_LE(queued, Threads * JobsEach);
            }
        });
    }
    std::thread switcher([&] {
        bool a = false;
        while (submitting.load()) {
            if (a)
                flash->OnProgress([&](uint16_t, uint16_t) { ++progressA; });
            else
                flash->OnProgress([&](uint16_t, uint16_t) { ++progressB; });
            a = !a;
            std::this_thread::yield();
        }
    });

    // Takes the lock because this is also called while the submitters are still at work.
    const auto finished = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return ends.size() == static_cast<std::size_t>(Threads * JobsEach);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Passes run while jobs are still arriving, so an empty queue is no sign of the end; only the
    // number of ended jobs is.
    while (!finished() && std::chrono::steady_clock::now() < deadline)
        passes.Pass(*flash);
    for (auto& submitter : submitters)
        submitter.join();
    // Cleared only after the submitters are done, so the progress function keeps being replaced
    // for as long as jobs are submitted.
    submitting.store(false);
    switcher.join();

    ASSERT_TRUE(finished());
    EXPECT_EQ(std::vector<JobStatus>(Threads * JobsEach, JobStatus::Success), statuses);
    for (int t = 0; t < Threads; ++t) {
        SCOPED_TRACE(t);
        std::vector<int> order;
        // Order is only promised within one thread. How the three threads interleave is left open,
        // so the ends are filtered by thread before they are compared with 0 to 19.
        for (const auto& end : ends) {
            if (end.first == t)
                order.push_back(end.second);
        }
        std::vector<int> expected(JobsEach);
        for (int i = 0; i < JobsEach; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(expected, order);
        for (int i = 0; i < JobsEach; ++i)
            EXPECT_EQ(Pattern(Size, static_cast<unsigned>(t * JobsEach + i)),
                      simulator.Read(static_cast<uint16_t>(100 + t), static_cast<uint16_t>(i * Size), Size));
    }
    EXPECT_EQ(Threads * JobsEach, progressA.load() + progressB.load());
    EXPECT_EQ(0, flash->GetJobCount());
    // 60 jobs and 60 write requests: none was repeated or skipped.
    EXPECT_EQ(static_cast<std::size_t>(Threads * JobsEach), simulator.Requests(ModuleSimulator::WriteSub));
}
