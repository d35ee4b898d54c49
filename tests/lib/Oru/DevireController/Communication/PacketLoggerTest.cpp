// Packet trace as log messages: one message per packet, its level, and nothing built for untraced packets.
#include "Oru/DevireController/Communication/PacketLogger.h"

#include "Oru/DevireController/Communication/CommunicationError.h"

#include "support/HexBytes.h"
#include "support/RecordingLogger.h"
#include "support/ScriptedCommunication.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::DevireController::Communication;
using Oru::Testing::HexBytes;
using Oru::Testing::RecordingLogger;
using Oru::Testing::ScriptedCommunication;
using Level = oru::logging::ILogger::Level;

namespace {

using Report = std::vector<uint8_t>;
using Flags = PacketLoggerFlags;

const Report LedRequest = HexBytes("00 00 03 01 02 03");
const std::string Prefix = "0x1c4e0 CBLI ";

class PacketLoggerTest : public ::testing::Test
{
protected:
    void Make(Level loggerLevel, Flags flags = Flags::Default, int level = Level::Trace)
    {
        logger = std::make_unique<RecordingLogger>(loggerLevel);
        auto owned = std::make_unique<ScriptedCommunication>(reinterpret_cast<void*>(0x1c4e0), "CBLI");
        communication = owned.get();
        // A clock that stands still: every elapsed time is 0 ms, whatever the machine's load.
        trace = std::make_unique<PacketLogger>(std::move(owned), logger.get(), flags, level,
                                               [] { return PacketToStream::TimePoint{}; });
    }

    int Write() { return trace->Write(LedRequest.data(), LedRequest.size(), 1); }

    std::unique_ptr<RecordingLogger> logger;
    ScriptedCommunication* communication = nullptr;
    std::unique_ptr<PacketLogger> trace;
};

// A connection whose operations throw, for the text an aborted packet leaves behind.
class ThrowingCommunication : public ICommunication
{
public:
    void* GetHandle() const override { return nullptr; }
    bool IsDevice(void*) const override { return false; }
    int Write(const void*, std::size_t length, int) override
    {
        if (throws)
            throw std::runtime_error("write failed");
        return static_cast<int>(length);
    }
    int Read(std::vector<uint8_t>&, int, int) override { throw std::runtime_error("read failed"); }

    bool throws = true;
};

} // namespace

TEST_F(PacketLoggerTest, GoodPacketAtTheConfiguredLevelWithoutItsFinalNewline)
{
    Make(Level::Trace);
    EXPECT_EQ(6, Write());
    const auto records = logger->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(Level::Trace, records[0].level);
    EXPECT_EQ(Prefix + "LedsMaster 3 bytes", records[0].message);
}

// The lines of one packet stay together in one message at Error.
TEST_F(PacketLoggerTest, FailedPacketIsOneErrorMessage)
{
    Make(Level::Trace, Flags::Default | Flags::Write | Flags::Elapsed);
    communication->SetWriteResult(CommunicationError::Timeout);
    EXPECT_EQ(CommunicationError::Timeout, Write());
    const auto records = logger->Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(Level::Error, records[0].level);
    EXPECT_EQ(Prefix + "LedsMaster 3 bytes\n" + Prefix + "Writing 6 bytes:00 00 03 01 02 03\n" + Prefix +
                  "Operation timed out\n" + Prefix + "Write duration:0ms ",
              records[0].message);
}

// A logger that admits only Warning keeps the failures and drops the good packets' text.
TEST_F(PacketLoggerTest, WarningLoggerKeepsFailuresOnly)
{
    Make(Level::Warning);
    EXPECT_EQ(6, Write());
    communication->SetGone();
    EXPECT_EQ(CommunicationError::NoDevice, Write());
    Report data;
    EXPECT_EQ(CommunicationError::NoDevice, trace->Read(data, 1, 1));

    const auto records = logger->Records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(Level::Error, records[0].level);
    EXPECT_EQ(Prefix + "LedsMaster 3 bytes\n" + Prefix + "No such device (it may have been disconnected)",
              records[0].message);
    EXPECT_EQ(Level::Error, records[1].level);
    EXPECT_EQ(Prefix + "READ No such device (it may have been disconnected)", records[1].message);

    // The text of the dropped packet did not stay behind for the next one.
    communication->SetGone(false);
    logger->SetLevel(Level::Trace);
    EXPECT_EQ(6, Write());
    ASSERT_EQ(3u, logger->Records().size());
    EXPECT_EQ(Prefix + "LedsMaster 3 bytes", logger->Records()[2].message);
}

TEST_F(PacketLoggerTest, ConfiguredLevelDecides)
{
    Make(Level::Debug, Flags::Default, Level::Info);
    EXPECT_EQ(6, Write());
    ASSERT_EQ(1u, logger->Records().size());
    EXPECT_EQ(Level::Info, logger->Records()[0].level);

    Make(Level::Debug, Flags::Default, Level::Trace);
    EXPECT_EQ(6, Write());
    EXPECT_TRUE(logger->Records().empty());
}

// Without a tracing flag no text is built and the logger is not even asked for its level.
TEST_F(PacketLoggerTest, UntracedOperationsCostNoLogging)
{
    Make(Level::Trace, Flags::Read | Flags::Data);
    EXPECT_EQ(6, Write());
    Make(Level::Trace, Flags::Write | Flags::Data);
    communication->Send(ScriptedCommunication::Acknowledgement(0, 0));
    Report data;
    EXPECT_EQ(64, trace->Read(data, 20, 1));
    EXPECT_TRUE(logger->Records().empty());
    EXPECT_EQ(0, logger->LevelQueries());
}

// A packet that writes no line (Fatal only, good write) logs nothing.
TEST_F(PacketLoggerTest, PacketWithoutTextLogsNothing)
{
    Make(Level::Trace, Flags::Fatal);
    EXPECT_EQ(6, Write());
    EXPECT_TRUE(logger->Records().empty());
}

TEST(PacketLoggerAbortTest, TextOfAThrowingOperationDoesNotJoinTheNextPacket)
{
    RecordingLogger logger(Level::Trace);
    auto owned = std::make_unique<ThrowingCommunication>();
    ThrowingCommunication* const communication = owned.get();
    PacketLogger trace(std::move(owned), &logger, Flags::Protocol, Level::Trace);
    EXPECT_THROW(trace.Write(LedRequest.data(), LedRequest.size(), 1), std::runtime_error);
    communication->throws = false;
    EXPECT_EQ(6, trace.Write(LedRequest.data(), LedRequest.size(), 1));
    const auto messages = logger.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("LedsMaster 3 bytes", messages[0]);
}
