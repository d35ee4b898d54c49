// Notifications turned into key, lever and jog events, and the reader task.
#include "ModuleFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "vorduc/Led.h"

namespace Oru::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using DevireController::Vorduc::Led;

class ModuleReaderTest : public ModuleFixture
{
protected:
    // The callbacks keep a pointer to this fixture and append to its vectors. That holds because
    // TearDown destroys the module before the vectors go; as a base class member the module would
    // otherwise outlive them.
    void Record(Module& m)
    {
        m._onChange = [this](Module&, int index, uint8_t value) { changes.push_back({index, value}); };
        m._onLever = [this](Module&, uint8_t value) { levers.push_back(value); };
        m._onJog = [this](Module&, int8_t movement, uint8_t brake) { jogs.push_back({movement, brake}); };
        m._onButtonPressed = [this](Module&, int key, KeyState state) {
            keys.push_back({key, static_cast<int>(state)});
        };
    }

    // Pairs of input index and new value. The lever appears here under index 32.
    std::vector<std::pair<int, int>> changes;
    std::vector<int> levers;
    std::vector<std::pair<int, int>> jogs;
    std::vector<std::pair<int, int>> keys;
};

// The first notification only sets the state to compare with, so its lever value of 10 is no
// event. The second differs in its counter alone, which is no input change.
TEST_F(ModuleReaderTest, TheFirstAndAnIdenticalSecondNotificationRaiseNothing)
{
    Module& m = Make();
    Record(m);
    m.OnKeyNotification(FakeModuleUsb::Notification(1, 10));
    m.OnKeyNotification(FakeModuleUsb::Notification(2, 10));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(levers.empty());
    EXPECT_TRUE(jogs.empty());
    EXPECT_TRUE(keys.empty());
}

// The expected counter is the last one received plus one, not a count kept separately. After 7 the
// module expects 8, so 255 is reported, and the 0 that follows it is in order again. The very
// first counter, 5, is accepted as it is.
TEST_F(ModuleReaderTest, AnUnexpectedCounterIsReported)
{
    Module& m = Make();
    ::testing::internal::CaptureStdout();
    m.OnKeyNotification(FakeModuleUsb::Notification(5));
    m.OnKeyNotification(FakeModuleUsb::Notification(7));
    EXPECT_EQ("Unexpected Counter protocol states: 7 - expected 6\n", ::testing::internal::GetCapturedStdout());
    ::testing::internal::CaptureStdout();
    m.OnKeyNotification(FakeModuleUsb::Notification(255));
    m.OnKeyNotification(FakeModuleUsb::Notification(0));
    EXPECT_EQ("Unexpected Counter protocol states: 255 - expected 8\n", ::testing::internal::GetCapturedStdout());
}

// The counter is one byte, so 255 + 1 is 0 and must pass as the next value.
TEST_F(ModuleReaderTest, CounterWrapsWithoutAReport)
{
    Module& m = Make();
    ::testing::internal::CaptureStdout();
    m.OnKeyNotification(FakeModuleUsb::Notification(255));
    m.OnKeyNotification(FakeModuleUsb::Notification(0));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
}

// Catches the callbacks called under the notification lock: a callback that waits for
// another thread reading the module (its identification takes that lock) waits for good.
TEST_F(ModuleReaderTest, ACallbackMayWaitForAnotherThreadThatReadsTheModule)
{
    Module& m = Make();
    std::vector<bool> answered;
    // Kept beyond the callback: a reading still blocked ends once the callback returned.
    std::vector<std::future<std::string>> readings;
    // The callback runs inside OnKeyNotification on the test's thread, while LogId runs on a
    // second thread and needs the notification lock.
    m._onLever = [&](Module& source, uint8_t) {
        readings.push_back(std::async(std::launch::async, [&source] {
            std::ostringstream id;
            source.LogId(id);
            return id.str();
        }));
        // The timed wait turns a deadlock into a false entry after 5 seconds, so the test fails
        // instead of hanging.
        answered.push_back(readings.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    };
    m.OnKeyNotification(FakeModuleUsb::Notification(1, 10));
    m.OnKeyNotification(FakeModuleUsb::Notification(2, 90));
    EXPECT_THAT(answered, ElementsAre(true));
}

// Catches a notification read by a callback's send handled in the middle of the events
// before it, against the state before them.
TEST_F(ModuleReaderTest, ANotificationReadInsideACallbackFollowsTheEventsBeforeIt)
{
    Module& m = Make();
    std::vector<std::string> events;
    // This callback feeds notification 3 back into the module while the events of notification 2
    // are still being raised. The test for 90 keeps the later lever event of 50 from doing the
    // same again.
    m._onLever = [&](Module& source, uint8_t value) {
        events.push_back("lever " + std::to_string(value));
        if (value == 90)
            source.OnKeyNotification(FakeModuleUsb::Notification(3, 50));
    };
    m._onJog = [&](Module&, int8_t steps, uint8_t) { events.push_back("jog " + std::to_string(steps)); };
    ::testing::internal::CaptureStdout();
    m.OnKeyNotification(FakeModuleUsb::Notification(1, 10));
    // Notification 2 carries two events, lever 90 and jog 3. The nested notification 3 has to wait
    // until both are out; handled at once, it would put lever 50 before jog 3. Notification 4
    // repeats lever 50 and so adds no event, but its counter shows that 3 was taken in.
    m.OnKeyNotification(FakeModuleUsb::Notification(2, 90, 3));
    m.OnKeyNotification(FakeModuleUsb::Notification(4, 50));
    EXPECT_THAT(events, ElementsAre("lever 90", "jog 3", "lever 50"));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout()) << "the counters 1 to 4 follow each other";
}

TEST_F(ModuleReaderTest, ALeverChangeIsALeverEventAndNoKey)
{
    Module& m = Make();
    Record(m);
    m.OnKeyNotification(FakeModuleUsb::Notification(1, 10));
    m.OnKeyNotification(FakeModuleUsb::Notification(2, 90));
    EXPECT_THAT(levers, ElementsAre(90));
    // The same change is also passed to the general callback, with index 32 for the lever.
    EXPECT_THAT(changes, ElementsAre(std::make_pair(32, 90)));
    EXPECT_TRUE(keys.empty());
}

TEST_F(ModuleReaderTest, KeysArriveByIndex)
{
    Module& m = Make();
    Record(m);
    m.OnKeyNotification(FakeModuleUsb::Notification(1));
    // Key states start at byte 4 of the packet, so key 9 is byte 13. The expected 2 is the value
    // of JustPressed.
    auto n = FakeModuleUsb::Notification(2);
    n[4 + 9] = static_cast<uint8_t>(KeyState::JustPressed);
    m.OnKeyNotification(n);
    EXPECT_THAT(keys, ElementsAre(std::make_pair(9, 2)));
    // The same key state sent again is no change, so the event count stays at 1.
    m.OnKeyNotification(n);
    EXPECT_EQ(1u, keys.size());
}

TEST_F(ModuleReaderTest, JogEvents)
{
    Module& m = Make();
    Record(m);
    m.OnKeyNotification(FakeModuleUsb::Notification(1));
    // No movement and an unchanged brake raise no jog event.
    m.OnKeyNotification(FakeModuleUsb::Notification(2, 0, 0, 0));
    EXPECT_TRUE(jogs.empty());
    m.OnKeyNotification(FakeModuleUsb::Notification(3, 0, -4, 0));
    EXPECT_THAT(jogs, ElementsAre(std::make_pair(-4, 0)));
    // A brake change alone is enough for a jog event, here with movement 0. The brake also counts
    // as a key, with index 34.
    m.OnKeyNotification(FakeModuleUsb::Notification(4, 0, 0, 1));
    EXPECT_EQ(2u, jogs.size());
    EXPECT_THAT(keys, ElementsAre(std::make_pair(34, 1)));
}

TEST_F(ModuleReaderTest, AShortNotificationReadsAsZeros)
{
    Module& m = Make();
    m.OnKeyNotification(FakeModuleUsb::Notification(1, 5));
    ::testing::internal::CaptureStdout();
    // The packet ends after four bytes, just where the key states would begin, so every key, lever
    // and jog byte lies past its end.
    EXPECT_NO_THROW(m.OnKeyNotification(Bytes{0x81, 0, 2, 12}));
    ::testing::internal::GetCapturedStdout();
}

TEST_F(ModuleReaderTest, TheReaderFlushesLedsAndRaisesEvents)
{
    Module& m = Make();
    // Atomic because the callback runs on the reader's thread while the test polls the value.
    std::atomic<int> lever{-1};
    m._onLever = [&](Module&, uint8_t value) { lever = value; };
    m.StartReader(20);
    m._led.Set(3, Led::Color::Blue);
    usb->Queue(FakeModuleUsb::Notification(1, 1));
    usb->Queue(FakeModuleUsb::Notification(2, 50));
    // LED 3's blue byte in a group-0 packet. The reader may have passed its LED flush
    // before the colour was set and take both notifications before its next pass.
    const auto ledSent = [&] {
        // The header takes 3 bytes and each LED 3 more, so LED 3 starts at byte 12 and its blue
        // value is byte 14.
        for (const auto& r : usb->Sent())
            if (r[0] == 0 && r[1] == 0 && r[3 + 9 + 2] == 255)
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both conditions are polled together because the LED packet and the lever event can come in
    // either order. The deadline makes a stuck reader fail the checks below.
    while ((lever != 50 || !ledSent()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    m.Wait();
    EXPECT_EQ(50, lever);
    EXPECT_TRUE(ledSent());
    // The argument 20 goes out as two bytes, low byte first, before any other packet.
    EXPECT_EQ((Bytes{6, 3, 2, 20, 0}), usb->Sent().front());
}

TEST_F(ModuleReaderTest, AnUnplugIsReportedAndWaitReturns)
{
    Module& m = Make();
    m.StartReader(20);
    ::testing::internal::CaptureStderr();
    // The capture has to be running before the device goes, since the reader may print its message
    // at once.
    usb->SetGone(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m.IsDisconnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    m.Wait();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Disconnected\n"));
    EXPECT_TRUE(m.IsDisconnected());
    // The handle is closed by the disconnect itself; the module object still exists here.
    EXPECT_EQ(0, usb->OpenHandles());
}

TEST_F(ModuleReaderTest, WithoutNotificationsTheChangesGoOutOnTheCallingThread)
{
    Module& m = Make();
    m.StartReader(0xFFFF);
    // The packets are read straight after StartReader returns, with no wait, so they must already
    // have been sent on this thread.
    const auto sent = usb->Sent();
    // The check has to stop the test, because back() on an empty list is undefined.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ((Bytes{6, 4, 0}), sent.back());
}

} // namespace
} // namespace Oru::Testing
