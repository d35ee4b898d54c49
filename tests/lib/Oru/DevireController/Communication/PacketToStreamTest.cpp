// Packet trace lines on a stream: which flags write which lines, their exact text, and the pass-through of results.
#include "Oru/DevireController/Communication/PacketToStream.h"

#include "Oru/DevireController/Communication/CommunicationError.h"

#include "support/HexBytes.h"
#include "support/ScriptedCommunication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

using namespace Oru::DevireController::Communication;
using namespace std::chrono_literals;
using Oru::Testing::HexBytes;
using Oru::Testing::RepeatPair;
using Oru::Testing::ScriptedCommunication;

namespace {

using Report = std::vector<uint8_t>;
using Flags = PacketLoggerFlags;

// LedsMaster with three colour bytes.
const Report LedRequest = HexBytes("00 00 03 01 02 03");
const std::string LedText = "LedsMaster 3 bytes";

// A clock that moves only when the test says so.
struct TestClock
{
    PacketToStream::TimePoint now = PacketToStream::TimePoint{} + 1000s;
    PacketToStream::Now Function()
    {
        return [this] { return now; };
    }
};

class PacketToStreamTest : public ::testing::Test
{
protected:
    void Make(Flags flags)
    {
        auto owned = std::make_unique<ScriptedCommunication>(reinterpret_cast<void*>(0x1c4e0), "CBLI");
        communication = owned.get();
        trace = std::make_unique<PacketToStream>(&stream, std::move(owned), flags, clock.Function());
    }

    // The text written since the last call.
    std::string Take()
    {
        std::string text = stream.str();
        stream.str({});
        return text;
    }

    int Write(const Report& packet) { return trace->Write(packet.data(), packet.size(), 1); }

    int Read(Report& data) { return trace->Read(data, 20, 1); }

    // Sends `report` and reads it through the trace.
    int Receive(const ScriptedCommunication::Incoming& report)
    {
        communication->Send(report);
        Report data;
        return Read(data);
    }

    std::ostringstream stream;
    TestClock clock;
    ScriptedCommunication* communication = nullptr;
    std::unique_ptr<PacketToStream> trace;
};

const std::string Prefix = "0x1c4e0 CBLI ";

} // namespace

TEST_F(PacketToStreamTest, DefaultWithReadAndDataShowsTheLedPacketAndItsAcknowledgement)
{
    Make(Flags::Default | Flags::Read | Flags::Data);
    communication->OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    EXPECT_EQ(6, Write(LedRequest));
    EXPECT_EQ(Prefix + LedText + "\n", Take());

    Report reply;
    EXPECT_EQ(64, Read(reply));
    EXPECT_EQ(ScriptedCommunication::Acknowledgement(0, 0), reply);
    EXPECT_EQ(Prefix + "ACK 5 bytes:00 00 02 AA 55\n", Take());
}

TEST_F(PacketToStreamTest, WriteLinesByFlags)
{
    const Report unknown = HexBytes("09 01 01 05");
    const struct
    {
        const char* name;
        Flags flags;
        Report packet;
        std::string expected;
    } cases[] = {
        // No readable text exists for command 9: the raw packet is shown instead.
        {"protocol, command 9", Flags::Protocol, unknown, "Writing 4 bytes:09 01 01 05\n"},
        {"protocol", Flags::Protocol, LedRequest, LedText + "\n"},
        {"write", Flags::Write, LedRequest, "Writing 6 bytes\n"},
        {"write and data", Flags::Write | Flags::Data, LedRequest, "Writing 6 bytes:00 00 03 01 02 03\n"},
        {"write and protocol", Flags::Write | Flags::Protocol, LedRequest,
         LedText + "\nWriting 6 bytes:00 00 03 01 02 03\n"},
        {"id and write", Flags::Id | Flags::Write, LedRequest, Prefix + "Writing 6 bytes\n"},
        {"handle only", Flags::Handle | Flags::Write, LedRequest, "0x1c4e0 Writing 6 bytes\n"},
        {"name only", Flags::Name | Flags::Write, LedRequest, "CBLI Writing 6 bytes\n"},
        // Fatal and Warning enable tracing but show nothing for a good write.
        {"fatal", Flags::Fatal, LedRequest, ""},
        {"warning", Flags::Warning, LedRequest, ""},
        // Read flags do not trace writes.
        {"read", Flags::Read | Flags::Data | Flags::Id, LedRequest, ""},
        {"none", Flags::None, LedRequest, ""},
        {"empty packet", Flags::Protocol | Flags::Write, Report{}, "Writing 0 bytes:\n"},
    };
    for (const auto& c : cases) {
        Make(c.flags);
        EXPECT_EQ(static_cast<int>(c.packet.size()), trace->Write(c.packet.data(), c.packet.size(), 1)) << c.name;
        EXPECT_EQ(c.expected, Take()) << c.name;
        EXPECT_EQ(1u, communication->Writes().size()) << c.name;
    }
}

// A failed write is reported with the code's text, after the packet's own line, and its result is kept.
TEST_F(PacketToStreamTest, FailedWriteWithFatal)
{
    Make(Flags::Default);
    communication->SetWriteResult(CommunicationError::NoDevice);
    EXPECT_EQ(CommunicationError::NoDevice, Write(LedRequest));
    EXPECT_EQ(Prefix + LedText + "\n" + Prefix + "No such device (it may have been disconnected)\n", Take());

    Make(Flags::Protocol);
    communication->SetWriteResult(CommunicationError::NoDevice);
    EXPECT_EQ(CommunicationError::NoDevice, Write(LedRequest));
    EXPECT_EQ(LedText + "\n", Take());
}

TEST_F(PacketToStreamTest, ElapsedShowsWriteDurationAndTimesSinceTheWriteAndTheLastNotification)
{
    Make(Flags::Write | Flags::Read | Flags::Protocol | Flags::Elapsed | Flags::NewNotifications);
    communication->OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    EXPECT_EQ(6, Write(LedRequest));
    EXPECT_EQ(LedText + "\nWriting 6 bytes:00 00 03 01 02 03\nWrite duration:0ms \n", Take());

    clock.now += 7ms;
    Report reply;
    EXPECT_EQ(64, Read(reply));
    EXPECT_EQ("ACK 7ms 5 bytes:00 00 02 AA 55\n", Take());

    // The first notification measures from the zero time point; the second from the first.
    EXPECT_EQ(64, Receive(ScriptedCommunication::Notification(0, 5, {2})));
    EXPECT_EQ("1000007ms TICKET 0x05 P" + std::string(31, ' ') + "\n", Take());
    clock.now += 12ms;
    EXPECT_EQ(64, Receive(ScriptedCommunication::Notification(0, 6, {3})));
    EXPECT_EQ("12ms TICKET 0x06 H" + std::string(31, ' ') + "\n", Take());
}

TEST_F(PacketToStreamTest, ReadLinesByFlags)
{
    const Report ack = ScriptedCommunication::Acknowledgement(4, 0);
    const Report data = ScriptedCommunication::Padded(HexBytes("04 00 16 03"));
    const std::string dataHex = "04 00 16 03" + RepeatPair("00", 60);
    const struct
    {
        const char* name;
        Flags flags;
        Report reply;
        std::string expected;
    } cases[] = {
        {"read", Flags::Read, ack, "READ 64 bytes\n"},
        {"read and data", Flags::Read | Flags::Data, data, "READ 64 bytes:" + dataHex + "\n"},
        {"read and protocol, acknowledgement", Flags::Read | Flags::Protocol, ack, "ACK 5 bytes:04 00 02 AA 55\n"},
        {"read and protocol, data", Flags::Read | Flags::Protocol, data, "READ 64 bytes:" + dataHex + "\n"},
        {"protocol without read", Flags::Protocol | Flags::Timeout | Flags::Id, ack, ""},
        // Elapsed and Protocol alone do not trace reads; with Warning they do.
        {"elapsed and protocol", Flags::Elapsed | Flags::Protocol, ack, ""},
        {"elapsed without read", Flags::Elapsed | Flags::Protocol | Flags::Warning, ack,
         "ACK 1000000ms :04 00 02 AA 55\n"},
        // Default has neither Read nor Elapsed: replies are silent.
        {"default", Flags::Default, ack, ""},
        {"warning", Flags::Warning, ack, ""},
    };
    for (const auto& c : cases) {
        Make(c.flags);
        EXPECT_EQ(64, Receive(c.reply)) << c.name;
        EXPECT_EQ(c.expected, Take()) << c.name;
    }
}

// Bytes 2 to 4 of a four-byte reply do not exist: it is no acknowledgement, and nothing past it is read.
TEST_F(PacketToStreamTest, FourByteReplyIsNoAcknowledgement)
{
    Make(Flags::Read | Flags::Protocol);
    EXPECT_EQ(4, Receive(HexBytes("00 00 02 AA")));
    EXPECT_EQ("READ 4 bytes:00 00 02 AA\n", Take());
    EXPECT_EQ(5, Receive(HexBytes("00 00 02 AA 55")));
    EXPECT_EQ("ACK 5 bytes:00 00 02 AA 55\n", Take());
}

TEST_F(PacketToStreamTest, FailedReadsByFlags)
{
    const struct
    {
        const char* name;
        Flags flags;
        ScriptedCommunication::Silence silence;
        bool gone;
        std::string expected;
    } cases[] = {
        // The default flags do not include Timeout.
        {"time-out, default", Flags::Default, ScriptedCommunication::Silence::TimeOut, false, ""},
        {"time-out, timeout", Flags::Timeout, ScriptedCommunication::Silence::TimeOut, false,
         "READ Operation timed out\n"},
        {"time-out, fatal", Flags::Fatal | Flags::Id, ScriptedCommunication::Silence::TimeOut, false, ""},
        {"gone, default", Flags::Default, ScriptedCommunication::Silence::TimeOut, true,
         Prefix + "READ No such device (it may have been disconnected)\n"},
        {"gone, timeout", Flags::Timeout, ScriptedCommunication::Silence::TimeOut, true, ""},
    };
    for (const auto& c : cases) {
        Make(c.flags);
        communication->SetSilence(c.silence);
        communication->SetGone(c.gone);
        Report data;
        EXPECT_EQ(c.gone ? CommunicationError::NoDevice : CommunicationError::Timeout, trace->Read(data, 1, 1))
            << c.name;
        EXPECT_EQ(c.expected, Take()) << c.name;
    }
}

TEST_F(PacketToStreamTest, NewNotificationsShowsChangesOnly)
{
    Make(Flags::Default);
    for (uint16_t ticket = 1; ticket <= 10; ++ticket)
        EXPECT_EQ(64, Receive(ScriptedCommunication::Notification(0, ticket, {2})));
    // The ticket lies outside the compared bytes: ten identical states give one line.
    EXPECT_EQ(Prefix + "TICKET 0x01 P" + std::string(31, ' ') + "\n", Take());

    EXPECT_EQ(64, Receive(ScriptedCommunication::Notification(0, 11, {1})));
    EXPECT_EQ(Prefix + "TICKET 0x0B  " + std::string(31, ' ') + "\n", Take());
}

// A dial movement is news even when the state repeats byte for byte.
TEST_F(PacketToStreamTest, DialMovementIsAlwaysShown)
{
    Make(Flags::NewNotifications);
    Report jog = ScriptedCommunication::Notification(4, 0x1A);
    jog[37] = 2;
    EXPECT_EQ(64, Receive(jog));
    EXPECT_EQ(64, Receive(jog));
    EXPECT_EQ("TICKET 0x1A Dial 2 brake off\nTICKET 0x1A Dial 2 brake off\n", Take());
    jog[37] = 0;
    EXPECT_EQ(64, Receive(jog));
    EXPECT_EQ(64, Receive(jog));
    EXPECT_EQ("TICKET 0x1A Dial 0 brake off\n", Take());
}

TEST_F(PacketToStreamTest, AllNotificationsShowsEveryOneInHexadecimal)
{
    Make(Flags::AllNotifications | Flags::NewNotifications | Flags::Name);
    const Report notification = ScriptedCommunication::Notification(0, 0x0102, {2});
    const std::string hex = "81 00 3D 00 02" + RepeatPair("00", 34) + " 02 01" + RepeatPair("00", 23);
    EXPECT_EQ(64, Receive(notification));
    EXPECT_EQ(64, Receive(notification));
    EXPECT_EQ("CBLI NOTIF: " + hex + "\nCBLI NOTIF: " + hex + "\n", Take());
}

// A read that returns 0 delivered nothing: the notification left in the caller's buffer is not shown again.
TEST_F(PacketToStreamTest, EmptyReadDoesNotRepeatTheBufferContents)
{
    Make(Flags::AllNotifications | Flags::Read);
    communication->SetSilence(ScriptedCommunication::Silence::NothingAtOnce);
    Report data = ScriptedCommunication::Notification(0, 1, {2});
    EXPECT_EQ(0, Read(data));
    EXPECT_EQ("READ 0 bytes\n", Take());
    EXPECT_EQ(ScriptedCommunication::Notification(0, 1, {2}), data);
}

TEST_F(PacketToStreamTest, ReportedCountDifferentFromTheBytesIsAPreconditionFailure)
{
    Make(Flags::Read);
    communication->Send({ScriptedCommunication::Acknowledgement(0, 0), 5});
    Report data;
    try {
        Read(data);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ("PreCondition result == static_cast<int>(data.size())", e.what());
    }
}

// The flags are read per packet: a change shows at the next one.
TEST_F(PacketToStreamTest, ChangedFlagsHoldFromTheNextPacket)
{
    Make(Flags::None);
    EXPECT_EQ(6, Write(LedRequest));
    EXPECT_EQ("", Take());
    trace->SetFlags(Flags::Write);
    EXPECT_EQ(Flags::Write, trace->GetFlags());
    EXPECT_EQ(6, Write(LedRequest));
    EXPECT_EQ("Writing 6 bytes\n", Take());
    trace->SetFlags(Flags::None);
    EXPECT_EQ(6, Write(LedRequest));
    EXPECT_EQ("", Take());
}

// Flags replaced by another thread during traffic: each packet is traced
// whole by one set of flags, never with a line of one set and not the other.
TEST_F(PacketToStreamTest, FlagsChangedFromAnotherThreadApplyPerPacket)
{
    Make(Flags::None);
    constexpr int Packets = 2000;
    std::atomic<bool> done{false};
    std::thread toggler([this, &done] {
        bool on = false;
        while (!done.load()) {
            trace->SetFlags(on ? Flags::Protocol | Flags::Write : Flags::None);
            on = !on;
        }
    });
    for (int i = 0; i < Packets; ++i)
        Write(LedRequest);
    done.store(true);
    toggler.join();

    std::istringstream lines(stream.str());
    std::string line;
    int traced = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(LedText, line);
        ASSERT_TRUE(std::getline(lines, line));
        ASSERT_EQ("Writing 6 bytes:00 00 03 01 02 03", line);
        ++traced;
    }
    EXPECT_LE(traced, Packets);
}

// A stream in a failed state is left alone; the traffic goes on.
TEST_F(PacketToStreamTest, FailedStreamGetsNothing)
{
    Make(Flags::All);
    stream.setstate(std::ios_base::badbit);
    communication->OnRequest(0, 0, {{ScriptedCommunication::Acknowledgement(0, 0)}});
    EXPECT_EQ(6, Write(LedRequest));
    Report reply;
    EXPECT_EQ(64, Read(reply));
    stream.clear();
    EXPECT_EQ("", Take());
}

TEST_F(PacketToStreamTest, IdentityComesFromTheWrappedConnection)
{
    Make(Flags::None);
    EXPECT_EQ(reinterpret_cast<void*>(0x1c4e0), trace->GetHandle());
    EXPECT_EQ("CBLI", trace->GetName());
    EXPECT_TRUE(trace->IsDevice(reinterpret_cast<void*>(0x1c4e0)));
    EXPECT_FALSE(trace->IsDevice(nullptr));
}

// Destroying the decorator destroys the connection it owns.
TEST_F(PacketToStreamTest, OwnsTheWrappedConnection)
{
    Make(Flags::None);
    bool destroyed = false;
    communication->OnDestroyed([&destroyed] { destroyed = true; });
    trace.reset();
    EXPECT_TRUE(destroyed);
}
