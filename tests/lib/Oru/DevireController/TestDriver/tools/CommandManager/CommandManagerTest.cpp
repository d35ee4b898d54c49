// The command thread over modules of the fake bus: events byte for byte, their order, stops, clearing and failures.
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandManager.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"
#include "support/RecordingLogger.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/DevireController/TestDriver/TestDriverException.h"
#include "Oru/Wy/Core/Network/IWebSocketSender.h"
#include "Oru/Wy/Core/System/Deadline.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using namespace std::chrono_literals;
using Features::KeyEventArgs;
using Features::KeysFeature;
using Features::LeverEventArgs;
using Oru::Testing::WhatOf;
using Oru::Wy::Core::Mutex;
using Oru::Wy::Core::MutexLock;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;

// Records the events, which arrive on the command thread.
class RecordingSender : public Oru::Wy::Core::IWebSocketSender
{
public:
    // Runs on the command thread while the test thread may be waiting. The inner scope frees the
    // mutex before the notification, so a woken waiter can take it at once.
    void Send(const std::string& route, const std::string& message) override
    {
        {
            MutexLock lock(_mutex);
            // Route and message are joined by one space; Wait cuts at the first space, which works
            // because the route contains none.
            _sent.push_back(route + ' ' + message);
        }
        _condition.notify_all();
    }

    // The first `count` messages (their route cut off), or what came within ten seconds.
    std::vector<std::string> Wait(std::size_t count)
    {
        // Messages are copied, not taken out, so counts run over the whole life of the sender: a
        // test that has queued its fifth command waits for 5, not for 1. The result holds
        // everything received so far and may be longer than the count.
        MutexLock lock(_mutex);
        // The outcome of the wait is not reported. After a timeout the vector is simply shorter,
        // so callers check its size before they index it. A count of zero returns at once.
        lock.WaitUntil(_condition, Oru::Wy::Core::DeadlineAfter(10s),
                       [&]() ORU_REQUIRES(_mutex) { return _sent.size() >= count; });
        std::vector<std::string> messages;
        for (const std::string& sent : _sent) {
            EXPECT_THAT(sent, StartsWith("/controller/events "));
            messages.push_back(sent.substr(sent.find(' ') + 1));
        }
        return messages;
    }

private:
    Mutex _mutex;
    std::condition_variable _condition;
    std::vector<std::string> _sent ORU_GUARDED_BY(_mutex);
};

// What key signals a module's key feature emitted, from the command thread.
class KeyRecord
{
public:
    explicit KeyRecord(KeysFeature& keys)
    {
        // Without a context object Qt calls the lambdas directly in the emitting thread. Add thus
        // runs on the command thread, and the mutex guards what the test thread reads.
        QObject::connect(&keys, &KeysFeature::pressed, [this](const KeyEventArgs& args) { Add('P', args); });
        QObject::connect(&keys, &KeysFeature::released, [this](const KeyEventArgs& args) { Add('R', args); });
    }

    // Returns a copy made under the lock, so the caller can go through it while further signals
    // arrive.
    std::vector<std::string> Events() const
    {
        MutexLock lock(_mutex);
        return _events;
    }
    // The time between the first press and the first release.
    std::optional<Clock::duration> Hold() const
    {
        MutexLock lock(_mutex);
        // Empty until both a press and a release have been seen, so a test must check it before
        // using the value.
        if (!_pressed || !_released)
            return std::nullopt;
        return *_released - *_pressed;
    }
    std::optional<Clock::time_point> Released() const
    {
        MutexLock lock(_mutex);
        return _released;
    }

private:
    void Add(char kind, const KeyEventArgs& args)
    {
        MutexLock lock(_mutex);
        // The kind is followed by the key's number in its module, so pressing and releasing key 0
        // is recorded as "P0", "R0".
        _events.push_back(std::string(1, kind) + std::to_string(args.key));
        auto& stamp = kind == 'P' ? _pressed : _released;
        // Only the first press and the first release are stamped. Later keys are added to the
        // events but leave the measured times alone.
        if (!stamp)
            stamp = Clock::now();
    }

    mutable Mutex _mutex;
    std::vector<std::string> _events ORU_GUARDED_BY(_mutex);
    std::optional<Clock::time_point> _pressed ORU_GUARDED_BY(_mutex);
    std::optional<Clock::time_point> _released ORU_GUARDED_BY(_mutex);
};

// The smallest command that CheckCommand accepts; tests add further members to it.
Json::Value Value(const std::string& key)
{
    Json::Value value;
    value["inputKey"] = key;
    return value;
}

// The event with its stamp checked and replaced by STAMP.
std::string Masked(const std::string& event)
{
    // Checks the shape only: a T between date and time, and a comma before exactly three digits of
    // milliseconds. The exact values are tested through FormatStamp.
    static const std::regex stamp("\"stamp\":\"([0-9]{4,}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3})\"");
    std::smatch match;
    // An event with a missing or malformed stamp comes back unchanged, so the comparison with a
    // STAMP text fails and shows the original.
    if (!std::regex_search(event, match, stamp))
        return event;
    return match.prefix().str() + "\"stamp\":\"STAMP\"" + match.suffix().str();
}

// The spacing is uneven on purpose, since events are compared byte for byte. The styled parameter
// text ends with its own newline, which puts the closing brace on a new line. The result is 0 for
// a key and the target value for a lever.
std::string TicketEvent(int ticket, int result, const Json::Value& value)
{
    return "{\n\"_type\":\"ticket\",\n\"stamp\":\"STAMP\",\"ticket\": " + std::to_string(ticket) +
           ",\n\"value\": " + std::to_string(result) + ",\n\"param\": " + value.toStyledString() + "}";
}

class CommandManagerTest : public ::testing::Test
{
protected:
    // The members, the manager included, exist before this body runs, but no command is queued
    // yet, so the settings are in place before the first ramp.
    CommandManagerTest()
    {
        auto& leverFeature = lever->Get<Tessolan::Features::Lever>();
        leverFeature.SetFilter(nullptr);
        // Short steps keep the ramps short.
        leverFeature.SetNotificationPeriod(2);
        jog->Get<Tessolan::Features::Dial>().SetNotificationPeriod(2);
        jog->Get<Tessolan::Features::Dial>().SetFilter(nullptr);
    }

    void Add(int ticket, const Json::Value& value) { manager->AddCommandToQueue(Command{ticket, value}); }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> special = panel.Add(ModuleType::E_10Buttons);
    std::shared_ptr<Module> seven = panel.Add(ModuleType::B_7Buttons);
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    Oru::Testing::RecordingLogger logger;
    RecordingSender sender;
    KeyRecord specialKeys{special->Get<KeysFeature>()};
    // Declared last so that it is destroyed first: its thread may use the sender, the modules, the
    // logger and the key record, and must have ended before they go.
    std::unique_ptr<CommandManager> manager = std::make_unique<CommandManager>(sender, modules, &logger);
};

// Sets TZ for the scope of a test and puts the previous zone back.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone)
    {
        // The value is copied because the pointer from getenv may no longer be valid after the
        // setenv that follows.
        if (const char* previous = std::getenv("TZ"))
            _previous = previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
        // A variable that was unset is unset again, not left empty, since an empty TZ has a
        // meaning of its own. Guards can be nested: the inner one puts back the outer zone, and
        // the outer one the zone before the test.
        if (_previous)
            ::setenv("TZ", _previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> _previous;
};

} // namespace

TEST(CommandTest, PrintAndPrintJson)
{
    Json::Value value = Value("F1");
    value["delay"] = 100;
    const Command command{7, value};
    std::ostringstream text;
    command.Print(text);
    EXPECT_EQ("ticket 7 key F1", text.str());
    std::ostringstream json;
    command.PrintJson(json, 42);
    // The value comes from the caller, not from the command. The parameter lists "delay" before
    // "inputKey" although it was added later, because JsonCpp keeps members sorted by name.
    // PrintJson writes no enclosing braces.
    EXPECT_EQ("\"ticket\": 7,\n\"value\": 42,\n\"param\": {\n\t\"delay\" : 100,\n\t\"inputKey\" : \"F1\"\n}\n",
              json.str());
}

// The date and the time of day come from the same local reading (a zone two
// hours east of UTC puts 23:30 UTC on the next day).
TEST(CommandTest, StampIsOneLocalReading)
{
    // In POSIX zone strings the sign is reversed: "-2" means two hours ahead of UTC.
    ZoneGuard zone("XYZ-2");
    // 2026-12-31T23:30:05.042Z
    const auto moment = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798759805042LL));
    // 23:30:05 UTC plus two hours is 01:30:05, which moves day, month and year at once. A date
    // taken in UTC with a local time would give 2026-12-31T01:30:05.
    EXPECT_EQ("2027-01-01T01:30:05,042", FormatStamp(moment));
    EXPECT_EQ("2027-01-01T01:30:05,000", FormatStamp(moment - 42ms));
    // One millisecond below the full second must step back to 04,999. Together with 05,000 above
    // and 00,007 below, this pins the split into seconds and the padding to three digits.
    EXPECT_EQ("2027-01-01T01:30:04,999", FormatStamp(moment - 43ms));
    ZoneGuard utc("UTC0");
    EXPECT_EQ("1970-01-01T00:00:00,007", FormatStamp(std::chrono::system_clock::time_point(7ms)));
}

TEST(CommandTest, CheckCommandNeedsInputKey)
{
    Json::Value value;
    value["speed"] = 5;
    EXPECT_EQ("Command must include \"inputKey\" {\n\t\"speed\" : 5\n}\n",
              WhatOf<TestDriverException>([&] { CommandManager::CheckCommand(value); }, "none"));
    // Has no expectation of its own: an exception thrown here would fail the test.
    CommandManager::CheckCommand(Value("F1"));
}

TEST_F(CommandManagerTest, KeyEventsInOrderByteForByte)
{
    Json::Value menu = Value("Menu");
    menu["extra"] = "kept";
    Add(7, menu);
    Add(8, Value("Shift"));
    const auto events = sender.Wait(2);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(TicketEvent(7, 0, menu), Masked(events[0]));
    EXPECT_EQ(TicketEvent(8, 0, Value("Shift")), Masked(events[1]));
    // Menu is key 0 and Shift key 1 of this module. The second press comes only after the first
    // release, so the commands did not overlap.
    EXPECT_THAT(specialKeys.Events(), ElementsAre("P0", "R0", "P1", "R1"));
    EXPECT_THAT(logger.MessagesAt(Oru::Testing::RecordingLogger::Level::Debug),
                ::testing::Contains("TestDriver: ticket 7 key Menu 1ms."));
}

TEST_F(CommandManagerTest, DispatchOnTheInputKey)
{
    // Matching is case sensitive. Here the lower-case words count only on their own: "lever" and
    // "dial" match, "lever1" and "dialer" do not. The capitalised forms also match with a suffix,
    // as in "Lever2" and "Dial1". What matches neither is looked up as a button.
    const struct
    {
        const char* key;
        const char* kind;
    } cases[] = {{"lever", "lever"},  {"TBar", "lever"},    {"Lever2", "lever"}, {"lever1", "key"},
                 {"dial", "jog"},     {"Dial1", "jog"},     {"JogDialer", "jog"}, {"dialer", "key"},
                 {"tbar", "key"}};
    int ticket = 0;
    int target = 10;
    for (const auto& c : cases) {
        Json::Value value = Value(c.key);
        // Each row gets a new target, 11 for the first, so a lever event that repeated an earlier
        // value would be noticed.
        value["targetValue"] = ++target;
        value["speed"] = 10;
        value["duration"] = 0;
        Add(++ticket, value);
        // Failed lookups send an event too, so the number of events equals the ticket number after
        // every row.
        const auto events = sender.Wait(static_cast<std::size_t>(ticket));
        ASSERT_EQ(static_cast<std::size_t>(ticket), events.size()) << c.key;
        const std::string& event = events.back();
        if (std::string(c.kind) == "lever") {
            EXPECT_EQ(TicketEvent(ticket, target, value), Masked(event)) << c.key;
        } else if (std::string(c.kind) == "jog") {
            // The target plays no part for the jog: rows with targets 15, 16 and 17 all answer 2
            // for the same speed and duration.
            EXPECT_EQ(TicketEvent(ticket, 2, value), Masked(event)) << c.key;
        } else {
            EXPECT_THAT(event, HasSubstr("\"message\": \"PreCondition button button not found " + std::string(c.key)))
                << c.key;
        }
    }
}

TEST_F(CommandManagerTest, ErrorEventsAndTheLoopGoesOn)
{
    Add(3, Value("Nope"));
    Json::Value bad = Value("TBar");
    // A text where a number is needed makes the conversion throw, which gives an error from
    // outside the controller's own exceptions.
    bad["targetValue"] = "high";
    Add(4, bad);
    Add(5, Value("Menu"));
    const auto events = sender.Wait(3);
    ASSERT_EQ(3u, events.size());

    const std::string unknown = "{\n\"_type\": \"Error\",\n\"message\": \"PreCondition button button not found Nope\",\n"
                                "\"ticket\": 3,\n\"value\": 0,\n\"param\": {\n\t\"inputKey\" : \"Nope\"\n}\n"
                                ",\n\"callstack\": \"";
    EXPECT_THAT(events[0], StartsWith(unknown));
    EXPECT_THAT(events[0], ::testing::EndsWith("\"\n}\n"));
    // The 4 is the length of the closing quote, newline, brace and newline, which leaves only the
    // call stack text.
    const std::string stack = events[0].substr(unknown.size(), events[0].size() - unknown.size() - 4);
    EXPECT_EQ(std::string::npos, stack.find('\n')) << "the frames are joined with |";
    EXPECT_NE(std::string::npos, stack.find('|'));

    // A library's exception has no call stack of ours.
    EXPECT_THAT(events[1], StartsWith("{\n\"_type\": \"Error\",\n\"message\": \""));
    // The closing brace follows directly after the parameter, so there is no call stack member at
    // all, not an empty one.
    EXPECT_THAT(events[1], ::testing::EndsWith("\",\n\"ticket\": 4,\n\"value\": 0,\n\"param\": " + bad.toStyledString() +
                                               "\n}\n"));
    EXPECT_EQ(TicketEvent(5, 0, Value("Menu")), Masked(events[2]));
}

// A quote in a key name stays inside the message text.
TEST_F(CommandManagerTest, ErrorMessageIsEscaped)
{
    Add(1, Value("a\"b"));
    const auto events = sender.Wait(1);
    ASSERT_EQ(1u, events.size());
    // The expected text holds a backslash before the inner quote; without it the JSON string would
    // end after the letter a.
    EXPECT_THAT(events[0], HasSubstr("\"message\": \"PreCondition button button not found a\\\"b\",\n"));
}

TEST_F(CommandManagerTest, NextDuringARampJumpsToTheTargetAndTheEventFollows)
{
    std::atomic<int> changes{0};
    // The lambda runs on the command thread while the test polls the counter, hence the atomic.
    QObject::connect(&lever->Get<Tessolan::Features::Lever>(), &Tessolan::Features::Lever::changed,
                     [&](const LeverEventArgs&) { ++changes; });
    Json::Value value = Value("TBar");
    value["targetValue"] = 255;
    // 5000 steps of 2 ms.
    value["duration"] = 10000;
    Add(1, value);
    // Two changes prove that the ramp is under way. A stop sent earlier could come before the
    // command had started.
    ASSERT_TRUE(Oru::Testing::Eventually([&] { return changes.load() >= 2; }));
    manager->StopCurrentCommand();
    const auto events = sender.Wait(1);
    ASSERT_EQ(1u, events.size());
    // The event reports the full target although the ramp was cut short.
    EXPECT_EQ(TicketEvent(1, 255, value), Masked(events[0]));
    // With 5000 steps for at most 255 values, an undisturbed ramp moves one value at a time. Fewer
    // changes than that show a jump.
    EXPECT_LT(changes.load(), 255) << "the ramp ran to its end";
}

TEST_F(CommandManagerTest, NextDuringAKeyHoldKeepsTheHold)
{
    Json::Value value = Value("Menu");
    value["duration"] = 300;
    Add(1, value);
    // Waits for the press, so that the stop arrives during the hold and not before it.
    ASSERT_TRUE(Oru::Testing::Eventually([&] { return !specialKeys.Events().empty(); }));
    manager->StopCurrentCommand();
    ASSERT_EQ(1u, sender.Wait(1).size());
    ASSERT_TRUE(specialKeys.Hold().has_value());
    // Ten milliseconds of slack allow for stamps taken when the signals arrive, not when the hold
    // starts and ends.
    EXPECT_GE(*specialKeys.Hold(), 290ms);
}

TEST_F(CommandManagerTest, ClearDropsQueuedCommandsWithoutEvents)
{
    Json::Value hold = Value("Menu");
    hold["duration"] = 200;
    Add(1, hold);
    Add(2, Value("Shift"));
    Add(3, Value("Shift"));
    // Once the key is down, command 1 has left the queue, so clearing can only drop 2 and 3.
    // Without this wait command 1 could be dropped as well.
    ASSERT_TRUE(Oru::Testing::Eventually([&] { return !specialKeys.Events().empty(); }));
    manager->ClearCommands();
    Add(4, Value("Menu"));
    // Events come in queue order, so ticket 4 as the second event shows that 2 and 3 sent none.
    const auto events = sender.Wait(2);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(TicketEvent(1, 0, hold), Masked(events[0]));
    EXPECT_EQ(TicketEvent(4, 0, Value("Menu")), Masked(events[1]));
    // Key 1 never appears: the dropped Shift commands did not touch the panel either.
    EXPECT_THAT(specialKeys.Events(), ElementsAre("P0", "R0", "P0", "R0"));
}

// The pause after a key: its own delay, the default delay, and for a
// modifier without a delay the default modifier delay.
TEST_F(CommandManagerTest, DelaysAfterTheRelease)
{
    // A delay of -1 means that the member is left out of the command, which differs from 0: for
    // Menu an explicit 0 beats the default of 500, while -1 takes the default. For a modifier both
    // fall back to the modifier default.
    const struct
    {
        const char* name;
        const char* key;
        int delay;
        long long defaultDelay;
        long long defaultModifierDelay;
        long long expected;
    } cases[] = {
        {"own delay", "Menu", 60, 0, 0, 60},
        {"default delay", "Menu", -1, 60, 0, 60},
        {"no delay", "Menu", 0, 500, 500, 0},
        {"modifier without delay or default", "Shift", -1, 0, 0, 0},
        {"modifier with the default modifier delay", "Shift", -1, 0, 60, 60},
        {"modifier with a zero delay takes the modifier default", "Shift", 0, 500, 60, 60},
        {"modifier with its own delay", "Shift", 60, 0, 500, 60},
    };
    int ticket = 0;
    for (const auto& c : cases) {
        // The previous command has already sent its event, so the new defaults can only affect the
        // one queued below.
        manager->SetDefaultDelay(std::chrono::milliseconds(c.defaultDelay));
        manager->SetDefaultModifierDelay(std::chrono::milliseconds(c.defaultModifierDelay));
        Json::Value value = Value(c.key);
        if (c.delay >= 0)
            value["delay"] = c.delay;
        KeyRecord record(special->Get<KeysFeature>());
        Add(++ticket, value);
        ASSERT_EQ(static_cast<std::size_t>(ticket), sender.Wait(static_cast<std::size_t>(ticket)).size()) << c.name;
        // The event follows the pause, so the time from the release to here is at least the delay.
        // It also includes the wake-up of this thread, so only a lower bound is checked for the
        // expected delays.
        const auto sent = Clock::now();
        ASSERT_TRUE(record.Released().has_value()) << c.name;
        const auto pause = sent - *record.Released();
        EXPECT_GE(pause, std::chrono::milliseconds(c.expected) - 5ms) << c.name;
        // The limit of 400 ms lies below the 500 ms defaults of the "no delay" row, so a default
        // applied by mistake would show.
        if (c.expected == 0) {
            EXPECT_LT(pause, 400ms) << c.name;
        }
    }
}

TEST_F(CommandManagerTest, NegativeDurationPressesAndReleasesAtOnce)
{
    Json::Value value = Value("Menu");
    value["duration"] = -50;
    Add(1, value);
    // A negative duration is not an error: the ticket is answered and the key goes down and up as
    // usual.
    ASSERT_EQ(1u, sender.Wait(1).size());
    EXPECT_THAT(specialKeys.Events(), ElementsAre("P0", "R0"));
}

TEST_F(CommandManagerTest, JogWithoutSpeedMovesNothing)
{
    Add(1, Value("JogDialer"));
    const auto events = sender.Wait(1);
    ASSERT_EQ(1u, events.size());
    // A missing speed is no error either; the event carries the result 0.
    EXPECT_EQ(TicketEvent(1, 0, Value("JogDialer")), Masked(events[0]));
}

TEST_F(CommandManagerTest, DefaultsAtFirst)
{
    EXPECT_EQ(1ms, manager->GetDefaultDuration());
    EXPECT_EQ(0ms, manager->GetDefaultDelay());
    EXPECT_EQ(0ms, manager->GetDefaultModifierDelay());
}

// Destruction ends a long hold at once; the key is still released and the
// commands behind it are dropped without events.
TEST_F(CommandManagerTest, DestructionEndsALongHold)
{
    Json::Value value = Value("Menu");
    // Ten minutes, far beyond the limit checked below, so a destructor that waited for the hold
    // would fail the test.
    value["duration"] = 600000;
    Add(1, value);
    Add(2, Value("Shift"));
    // The hold must have begun, or the destructor would only be clearing a queue.
    ASSERT_TRUE(Oru::Testing::Eventually([&] { return !specialKeys.Events().empty(); }));
    const auto start = Clock::now();
    manager.reset();
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_THAT(specialKeys.Events(), ElementsAre("P0", "R0"));
    // Waiting for zero messages returns at once with what has come. The interrupted Menu command
    // may or may not have sent its event, but the Shift command behind it must not add a second.
    EXPECT_LE(sender.Wait(0).size(), 1u);
    EXPECT_THAT(logger.Messages(), ::testing::Contains("CommandThread stopped"));
}

TEST_F(CommandManagerTest, IdleDestructionIsPrompt)
{
    const auto start = Clock::now();
    // No command was ever queued, so the thread has to be woken from its wait for work in order to
    // end.
    manager.reset();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_TRUE(sender.Wait(0).empty());
}

namespace {

// A lookup whose key search throws something that is no std::exception.
class ThrowingModules : public Modules
{
public:
    using Modules::FindButton;
    using Modules::Modules;

    // Only the name "Throw" fails; other names reach the real lookup, so the same manager can run
    // a good command afterwards.
    Button FindButton(std::string_view name) const override
    {
        // An int passes by every handler for std::exception, so only a catch-all can stop it from
        // ending the process.
        if (name == "Throw")
            throw 42;
        return Modules::FindButton(name);
    }
};

} // namespace

TEST_F(CommandManagerTest, ForeignExceptionGivesTheUnknownEvent)
{
    ThrowingModules throwing{panel.controller};
    RecordingSender own;
    {
        // Created without a logger, so this also covers commands that run and fail with none. The
        // inner scope ends its thread before the sender and the lookup are destroyed.
        CommandManager other(own, throwing, nullptr);
        other.AddCommandToQueue(Command{1, Value("Throw")});
        other.AddCommandToQueue(Command{2, Value("Menu")});
        const auto events = own.Wait(2);
        ASSERT_EQ(2u, events.size());
        // This event names neither ticket nor parameter, so only its position ties it to the first
        // command.
        EXPECT_EQ("{\"_type\": \"Error\", \"message\": \"Unknown\"}", events[0]);
        // The second ticket shows that the command thread survived the exception.
        EXPECT_EQ(TicketEvent(2, 0, Value("Menu")), Masked(events[1]));
    }
}
