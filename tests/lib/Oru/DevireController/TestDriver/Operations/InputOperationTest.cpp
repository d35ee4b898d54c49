// The input routes on a loopback server with a client of "/controller/events": answers, tickets, the commands' events and the default timing routes.
#include "Oru/DevireController/TestDriver/Operations/InputOperation.h"

#include "support/FakePanel.h"
#include "support/JsonTexts.h"
#include "support/LoopbackWebSocketClient.h"
#include "support/RecordingLogger.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/DevireController/TestDriver/tools/CommandManager/CommandManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <json/json.h>

#include <future>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Communication::IConnection;
using Oru::Testing::HttpAnswer;
using Oru::Testing::LoopbackWebSocketClient;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Drives the input routes over HTTP on a loopback server, while a web socket client on the events
// path collects what the commands send. A key, jog or lever request answers at once with the last
// ticket it queued, and each command sends its event when it has run, so the tests post first and
// then read events in ticket order. The fixture builds four fake modules, adds the routes and
// connects the client before each test. Expected events are built as whole text, with the time
// stamp masked. Events are read strictly in order, so an extra one would spoil the next
// comparison.
const std::string Events = "/controller/events";
const std::string Input = "/controller/input";

// The stamp changes from run to run, so a fixed word takes its place before events are compared as
// text. A stamp in any other form is left as it is, and the comparison then fails.
std::string Masked(const std::string& event)
{
    // The pattern wants a comma before the three millisecond digits, and is static so that it is
    // compiled only once.
    static const std::regex stamp("\"stamp\":\"[0-9]{4,}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3}\"");
    return std::regex_replace(event, stamp, "\"stamp\":\"STAMP\"", std::regex_constants::format_first_only);
}

// Rebuilds the event character by character, including its uneven spacing: no blank after the
// colon of "_type", and no line break between stamp and ticket. The styled JSON text ends with a
// line break of its own, so the closing brace stands on a new line.
std::string TicketEvent(int ticket, int result, const Json::Value& value)
{
    return "{\n\"_type\":\"ticket\",\n\"stamp\":\"STAMP\",\"ticket\": " + std::to_string(ticket) +
           ",\n\"value\": " + std::to_string(result) + ",\n\"param\": " + value.toStyledString() + "}";
}

// An event repeats the parameters of its command, and the key name is the one member that all
// expected events share. Tests add the further members to the returned value.
Json::Value Param(const char* key)
{
    Json::Value value;
    value["inputKey"] = key;
    return value;
}

class InputOperationTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // The order matters: the events path and the input routes must exist before the client
    // connects, and the greeting must be read before a test starts. Otherwise the first NextEvent
    // of a test would return the greeting instead of the event of ticket 1.
    void SetUp() override
    {
        auto& lever = leverModule->Get<Tessolan::Features::Lever>();
        lever.SetFilter(nullptr);
        lever.SetNotificationPeriod(2);
        auto& dial = jogModule->Get<Tessolan::Features::Dial>();
        dial.SetFilter(nullptr);
        dial.SetNotificationPeriod(2);
        // The events path needs a handler so that the client can connect to it. The handler does
        // nothing with incoming data, as the client here only listens.
        s.server->AddWebSocketHandler(Events, [](IConnection&, int, char*, size_t) { return true; });
        operation.AddRoutes(*s.server, Input);
        // A failed assertion in SetUp makes the test framework skip the test body, so no test runs
        // without its event client. The handshake answer is printed to show why.
        ASSERT_TRUE(client.Connect(s.Port(), Events)) << client.HandshakeAnswer();
        const auto greeting = client.Read();
        ASSERT_TRUE(greeting.has_value());
        ASSERT_EQ("Devire Websocket ready", greeting->payload);
    }

    // The client leaves first, so its socket is already closed when the base class does its own
    // clean-up.
    void TearDown() override
    {
        client.Disconnect();
        SharedWebServerTest::TearDown();
    }

    // The route carries its query with it, as in "/key?Menu". The body is empty unless given, so a
    // route without a query sends a request with no parameters at all.
    HttpAnswer Post(const std::string& route, const std::string& body = {}) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "POST", Input + route, body));
    }
    // The default routes take their new value from the query, so no body is sent.
    HttpAnswer Patch(const std::string& route) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "PATCH", Input + route));
    }

    // The next event, its stamp masked; empty when none came within ten seconds.
    std::string NextEvent()
    {
        // A timeout turns into an empty string, which equals no expected event. It shows up as an
        // ordinary failed comparison and not as access to an empty optional.
        const auto frame = client.Read();
        return frame ? Masked(frame->payload) : std::string();
    }

    Oru::Testing::FakePanel panel;
    // This module owns Menu and Shift, the keys that most requests press. The lever and jog
    // modules below serve the "TBar" and "JogDialer" commands.
    std::shared_ptr<Module> special = panel.Add(ModuleType::E_10Buttons);
    std::shared_ptr<Module> seven = panel.Add(ModuleType::B_7Buttons);
    std::shared_ptr<Module> leverModule = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> jogModule = panel.Add(ModuleType::D_Jog);
    // Members are built in the order of their declaration, so the panel has to come before the
    // modules, and the modules before the operation that takes them.
    Modules modules{panel.controller};
    Oru::Testing::RecordingLogger logger;
    // The operation is given the address of the logger. The logger is declared earlier and
    // therefore destroyed later, so the pointer stays valid for the operation's whole life.
    InputOperation operation{&logger, s.factory, modules};
    LoopbackWebSocketClient client;
};

} // namespace

// Each piece between plus signs becomes a command with a ticket of its own. Shift and Menu draw
// tickets 1 and 2, and the answer names only the last one.
TEST_F(InputOperationTest, KeyQueryAnswersTheLastTicketAndEachCommandSendsItsEvent)
{
    const HttpAnswer answer = Post("/key?Shift+Menu");
    EXPECT_EQ("HTTP/1.1 202 Working", answer.statusLine);
    EXPECT_THAT(answer.headers, Contains("Content-Type: text/plain"));
    EXPECT_EQ("2\n", answer.body);
    EXPECT_EQ(TicketEvent(1, 0, Param("Shift")), NextEvent());
    EXPECT_EQ(TicketEvent(2, 0, Param("Menu")), NextEvent());

    // A key of the seven-button module, and a plus sign in its escaped form.
    const std::string key = GetKeyName(*seven, 2);
    // Index 2 of this module is "F8", so the query is "F8%2BMenu" and must split just like a plain
    // plus sign. Tickets count on across requests: two more commands after ticket 2 end at 4.
    EXPECT_EQ("4\n", Post("/key?" + key + "%2BMenu").body);
    EXPECT_EQ(TicketEvent(3, 0, Param(key.c_str())), NextEvent());
    EXPECT_EQ(TicketEvent(4, 0, Param("Menu")), NextEvent());
}

// The members beside inputKey are copied to every command made from the key list, even one such as
// "note" that has no part in the timing.
TEST_F(InputOperationTest, BodyMembersJoinEveryCommand)
{
    const HttpAnswer answer = Post("/key", "{\"inputKey\": \"Shift+Menu\", \"delay\": 20, \"note\": \"x\"}");
    EXPECT_EQ("HTTP/1.1 202 Working", answer.statusLine);
    EXPECT_EQ("2\n", answer.body);
    Json::Value shift = Param("Shift");
    shift["delay"] = 20;
    shift["note"] = "x";
    // The copy keeps delay and note, so that only the key name differs between the two expected
    // events.
    Json::Value menu = shift;
    menu["inputKey"] = "Menu";
    EXPECT_EQ(TicketEvent(1, 0, shift), NextEvent());
    EXPECT_EQ(TicketEvent(2, 0, menu), NextEvent());
}

// A refused request queues nothing: the next event is that of the next request.
TEST_F(InputOperationTest, KeyRefusals)
{
    // The table below keeps a pointer into this string, so the string has to be declared first and
    // outlive it.
    const std::string deep(200, '[');
    // Exactly one of query and body must be given, so the same precondition refuses both none and
    // two. The other cases pass that check and fail later, on an empty key name or on the JSON
    // itself.
    const struct
    {
        const char* name;
        const char* route;
        const char* body;
        // Only a fragment of the error body, since the parser's own words follow the text in some
        // cases.
        const char* message;
    } cases[] = {
        {"neither", "/key", "",
         "\"message\": \"PreCondition body.empty() != action.empty() Provide key name as ?param or json in body\""},
        {"both", "/key?Menu", "{\"inputKey\": \"Menu\"}",
         "\"message\": \"PreCondition body.empty() != action.empty() Provide key name as ?param or json in body\""},
        {"leading empty piece", "/key?+Menu", "", "\"message\": \"PreCondition !name.empty()\""},
        // Checked whole: the Menu before the empty piece is not pressed either.
        {"inner empty piece", "/key?Menu++Menu", "", "\"message\": \"PreCondition !name.empty()\""},
        {"nesting deeper than the reader's stack allows", "/key",
         deep.c_str(), "\"message\": \"Unable to parse request to JSON "},
        {"body without inputKey", "/key", "{\"delay\": 20}", "\"message\": \"PreCondition !name.empty()\""},
        {"malformed body", "/key", "{\"inputKey\": ", "\"message\": \"Unable to parse request to JSON "},
        {"body that is no object", "/key", "[1]", "\"_type\": \"Error\""},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Post(c.route, c.body);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.name;
        EXPECT_THAT(answer.body, HasSubstr(c.message)) << c.name;
    }
    // Ticket 1 here proves that none of the refused requests above drew a number.
    EXPECT_EQ("1\n", Post("/key?Menu").body);
    EXPECT_EQ(TicketEvent(1, 0, Param("Menu")), NextEvent());
}

// A request with an empty piece queues none of its pieces; a trailing plus sign adds no piece.
TEST_F(InputOperationTest, InnerEmptyPieceQueuesNothing)
{
    // The pieces are "Menu", an empty one and "Shift". All are checked before any is queued, so
    // the valid Menu in front does not run.
    EXPECT_EQ("HTTP/1.1 400 Bad Request", Post("/key?Menu++Shift").statusLine);
    // "Shift+" yields the single piece "Shift". The answer 1 also shows that the refused request
    // before it used up no ticket.
    EXPECT_EQ("1\n", Post("/key?Shift+").body);
    EXPECT_EQ(TicketEvent(1, 0, Param("Shift")), NextEvent());
}

// A body's duration or delay outside [20,10000] ms would hold the command
// thread beyond any abort: refused before anything is queued.
TEST_F(InputOperationTest, BodyTimingsOutsideTheRangeAreRefused)
{
    // The same check guards the key, jog, rewind, forward and lever routes. The values 19 and
    // 10001 lie just outside the range. 4294967296 is two to the power of 32 and would become 0 if
    // cut to 32 bits, so the message must show it in full.
    const struct
    {
        const char* route;
        const char* body;
        // The refused value is printed as JSON. A text value therefore keeps its quotes, and these
        // appear escaped because the message itself sits inside a JSON string.
        const char* message;
    } cases[] = {
        {"/key", R"({"inputKey": "Menu", "duration": 2147483647})", "invalid duration 2147483647 [20,10000]"},
        {"/key", R"({"inputKey": "Menu", "delay": 2147483647})", "invalid delay 2147483647 [20,10000]"},
        {"/key", R"({"inputKey": "Menu", "duration": 19})", "invalid duration 19 [20,10000]"},
        {"/key", R"({"inputKey": "Menu", "delay": 10001})", "invalid delay 10001 [20,10000]"},
        {"/key", R"({"inputKey": "Menu", "duration": -1})", "invalid duration -1 [20,10000]"},
        {"/key", R"({"inputKey": "Menu", "duration": 1e300})", "invalid duration 1.0000000000000001e+300 [20,10000]"},
        {"/key", R"({"inputKey": "Menu", "delay": "100"})", "invalid delay \\\"100\\\" [20,10000]"},
        {"/jog", R"({"duration": 99999999})", "invalid duration 99999999 [20,10000]"},
        {"/rewind", R"({"duration": 0})", "invalid duration 0 [20,10000]"},
        {"/forward", R"({"delay": 4294967296})", "invalid delay 4294967296 [20,10000]"},
        {"/lever", R"({"duration": 10001})", "invalid duration 10001 [20,10000]"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Post(c.route, c.body);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.body;
        EXPECT_THAT(answer.body, HasSubstr(c.message)) << c.body;
    }
    // The range includes its ends: 20 is accepted for both members, where 19 was refused above.
    // Ticket 1 again shows that the refused requests queued nothing.
    Json::Value bounds = Param("Menu");
    bounds["duration"] = 20;
    bounds["delay"] = 20;
    EXPECT_EQ("1\n", Post("/key", R"({"inputKey": "Menu", "duration": 20, "delay": 20})").body);
    EXPECT_EQ(TicketEvent(1, 0, bounds), NextEvent());
}

// Bytes that are no UTF-8 in a key name must not reach the events socket's
// text frames or an error body raw: a conforming client would drop the socket.
TEST_F(InputOperationTest, EventsAndErrorBodiesStayUtf8)
{
    // The escapes decode to the bytes 0xFF and 0xFE, which never occur in UTF-8. The key route
    // does not judge names, so the request is accepted and fails only when its command runs.
    EXPECT_EQ("1\n", Post("/key?%ff%fe").body);
    const std::string event = NextEvent();
    // Each of the two bad bytes is replaced by one escaped U+FFFD, so the event holds plain ASCII
    // at this place.
    EXPECT_THAT(event, HasSubstr("\"message\": \"PreCondition button button not found \\ufffd\\ufffd\""));
    EXPECT_TRUE(Oru::Testing::IsValidUtf8(event)) << event;
    EXPECT_TRUE(Oru::Testing::IsStrictJson(event)) << event;

    // The lever route wants a number and refuses at once, so here the replaced bytes have to show
    // up in the answer and not in an event.
    const HttpAnswer refused = Post("/lever?%ff%fe");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", refused.statusLine);
    EXPECT_THAT(refused.body, HasSubstr("\\ufffd\\ufffd"));
    EXPECT_TRUE(Oru::Testing::IsValidUtf8(refused.body)) << refused.body;
    EXPECT_TRUE(Oru::Testing::IsStrictJson(refused.body)) << refused.body;
}

// An unknown name is queued; its error event comes and the next command runs.
TEST_F(InputOperationTest, UnknownKeyGivesTheErrorEventAndTheThreadGoesOn)
{
    // The answer is 2 because both names are queued before the first one is looked up.
    EXPECT_EQ("2\n", Post("/key?Nope+Menu").body);
    const std::string error = NextEvent();
    // Only the start is compared, as the call stack that follows is not a fixed text. The error
    // event names its ticket and parameters, so a client can match it to its request.
    EXPECT_THAT(error, StartsWith("{\n\"_type\": \"Error\",\n\"message\": \"PreCondition button button not found Nope\",\n"
                                  "\"ticket\": 1,\n\"value\": 0,\n\"param\": {\n\t\"inputKey\" : \"Nope\"\n}\n"
                                  ",\n\"callstack\": \""));
    EXPECT_EQ(TicketEvent(2, 0, Param("Menu")), NextEvent());
}

// The ending of the query decides its meaning: "2s" is a duration of 2000 ms, "500ms" one of 500
// ms, and a bare number such as 5 is a speed. Text that is neither, like "fast", is accepted and
// adds no member.
TEST_F(InputOperationTest, JogQueries)
{
    const struct
    {
        const char* query;
        const char* member;
        int value;
        int result;
    } cases[] = {
        {"?2s", "duration", 2000, 0}, {"?500ms", "duration", 500, 0}, {"?5", "speed", 5, 1},
        {"?-10", "speed", -10, -2},   {"?fast", nullptr, 0, 0},       {"", nullptr, 0, 0},
    };
    // Each request here queues one command, so a simple counter predicts both the answer and the
    // ticket in the event.
    int ticket = 0;
    for (const auto& c : cases) {
        const HttpAnswer answer = Post(std::string("/jog") + c.query);
        EXPECT_EQ("HTTP/1.1 202 Working", answer.statusLine) << c.query;
        EXPECT_EQ(std::to_string(++ticket) + "\n", answer.body) << c.query;
        Json::Value param = Param("JogDialer");
        // A null member stands for a query that leaves the parameters at the key name alone.
        if (c.member != nullptr)
            param[c.member] = c.value;
        // The event's value is the number of ticks turned: speed 5 gives 1 and speed -10 gives -2.
        // Without a speed the value is 0.
        EXPECT_EQ(TicketEvent(ticket, c.result, param), NextEvent()) << c.query;
    }
}

// Rewind always turns backwards; forward takes the number as it is.
TEST_F(InputOperationTest, RewindAndForwardSpeeds)
{
    // For rewind only the size of the number counts, so 5 and -5 both end as -5, and 7 in a body
    // becomes -7. Without a number rewind uses -10 and forward 10.
    const struct
    {
        const char* route;
        const char* body;
        int speed;
    } cases[] = {
        {"/rewind?5", "", -5},   {"/rewind?-5", "", -5},  {"/rewind", "", -10}, {"/rewind", "{\"speed\": 7}", -7},
        {"/forward?-3", "", -3}, {"/forward", "", 10},    {"/forward", "{\"speed\": 20}", 20},
    };
    int ticket = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(std::to_string(++ticket) + "\n", Post(c.route, c.body).body) << c.route << c.body;
        Json::Value param = Param("JogDialer");
        param["speed"] = c.speed;
        // The expected ticks come from the conversion function itself. Fixed figures for it are
        // checked in the jog queries above.
        EXPECT_EQ(TicketEvent(ticket, StateManager::JogTicks(c.speed), param), NextEvent()) << c.route << c.body;
    }
    // A speed given as text in the body is refused, whereas the query "?fast" on the jog route is
    // accepted without a speed.
    EXPECT_EQ("HTTP/1.1 400 Bad Request", Post("/forward", "{\"speed\": \"fast\"}").statusLine);
}

TEST_F(InputOperationTest, LeverMovesToTheTarget)
{
    // The query number becomes targetValue, and the event's value is the position that the lever
    // reached.
    EXPECT_EQ("1\n", Post("/lever?128").body);
    Json::Value param = Param("TBar");
    param["targetValue"] = 128;
    EXPECT_EQ(TicketEvent(1, 128, param), NextEvent());
    // The event was read before this line, so the command has finished and the lever can be asked
    // without a race.
    EXPECT_EQ(128, leverModule->Get<Tessolan::Features::Lever>().GetValue());

    const HttpAnswer refused = Post("/lever?abc");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", refused.statusLine);
    EXPECT_THAT(refused.body, HasSubstr("\"_type\": \"Error\""));
    // Ticket 2 shows that the refused "abc" drew no number. A target of 300 is not refused,
    // although the lever cannot reach it.
    EXPECT_EQ("2\n", Post("/lever", "{\"targetValue\": 300, \"duration\": 20}").body);
    // The members are set in another order than above. JsonCpp keeps them sorted by name, so the
    // text does not depend on it.
    Json::Value sweep;
    sweep["targetValue"] = 300;
    sweep["duration"] = 20;
    sweep["inputKey"] = "TBar";
    // The lever ends at 255, the value reported, while the parameters still repeat the 300 that
    // was asked for.
    EXPECT_EQ(TicketEvent(2, 255, sweep), NextEvent());
}

TEST_F(InputOperationTest, DefaultRoutes)
{
    // The starting values 1 and 0 lie below the ranges that the PATCH routes accept, so a client
    // that changes them cannot set them back.
    const HttpAnswer initial = s.GetAnswer(Input + "/defaultDuration");
    EXPECT_EQ("HTTP/1.1 200 OK", initial.statusLine);
    EXPECT_THAT(initial.headers, Contains("Content-Type: application/json"));
    EXPECT_EQ("{\n\"_type\": \"duration\",\n\"value\": 1}\n", initial.body);
    EXPECT_EQ("{\n\"_type\": \"delay\",\n\"value\": 0}\n", s.GetAnswer(Input + "/defaultDelay").body);

    // The default delay may go down to 1, while the duration and the modifier delay start at 20.
    const struct
    {
        const char* route;
        const char* refused;
    } bounds[] = {
        {"/defaultDuration?19", "invalid duration 19 [20,10000]"},
        {"/defaultDuration?10001", "invalid duration 10001 [20,10000]"},
        {"/defaultDelay?0", "invalid delay 0 [1,10000]"},
        {"/defaultModifierDelay?19", "invalid modifier delay 19 [20,10000]"},
        {"/defaultModifierDelay?-5", "invalid modifier delay -5 [20,10000]"},
    };
    for (const auto& b : bounds) {
        const HttpAnswer answer = Patch(b.route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << b.route;
        // A number out of range is answered in plain text with only the message, unlike the JSON
        // error bodies of the other routes.
        EXPECT_THAT(answer.headers, Contains("Content-Type: text/plain")) << b.route;
        EXPECT_EQ(b.refused, answer.body) << b.route;
    }
    // Both ends of the duration range are tried, 10000 last, so that is the value which has to be
    // read back below.
    for (const char* accepted : {"/defaultDuration?20", "/defaultDuration?10000", "/defaultDelay?1",
                                 "/defaultModifierDelay?300"}) {
        const HttpAnswer answer = Patch(accepted);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << accepted;
        EXPECT_EQ("OK", answer.body) << accepted;
    }
    EXPECT_EQ("{\n\"_type\": \"duration\",\n\"value\": 10000}\n", s.GetAnswer(Input + "/defaultDuration").body);
    EXPECT_EQ("{\n\"_type\": \"delay\",\n\"value\": 1}\n", s.GetAnswer(Input + "/defaultDelay").body);
    // The modifier delay is reported with the type "delay" too, so a reader can tell the two apart
    // only by the route.
    EXPECT_EQ("{\n\"_type\": \"delay\",\n\"value\": 300}\n", s.GetAnswer(Input + "/defaultModifierDelay").body);

    // Not a number: the guard's JSON error body.
    for (const char* bad : {"/defaultDuration", "/defaultDelay?abc"}) {
        // A missing value and "abc" fail while the number is being read, before the range check
        // with its plain text answer is reached.
        const HttpAnswer answer = Patch(bad);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << bad;
        EXPECT_THAT(answer.body, HasSubstr("\"_type\": \"Error\"")) << bad;
    }
    // The route changes the command manager itself, and the bad requests after the last accepted
    // value left it untouched.
    EXPECT_EQ(std::chrono::milliseconds(10000), operation.GetCommandManager()->GetDefaultDuration());
}

// With nothing to stop or skip, both routes still succeed and draw no ticket. The key after them
// gets ticket 1 and runs, so an abort on an idle driver does not linger and cancel the next
// command.
TEST_F(InputOperationTest, AbortAndNextOnAnIdleDriver)
{
    for (const char* route : {"/abort", "/next"}) {
        const HttpAnswer answer = Post(route);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << route;
        EXPECT_EQ("OK", answer.body) << route;
    }
    EXPECT_EQ("1\n", Post("/key?Menu").body);
    EXPECT_EQ(TicketEvent(1, 0, Param("Menu")), NextEvent());
}

// Requests at once each answer the last ticket they drew themselves.
TEST_F(InputOperationTest, ConcurrentRequestsAnswerTheirOwnTickets)
{
    constexpr int Requests = 8;
    std::vector<std::future<std::string>> answers;
    // The async policy forces a thread per request. A deferred call would run only inside get(),
    // one after the other, and nothing would overlap.
    for (int i = 0; i < Requests; ++i)
        answers.push_back(std::async(std::launch::async, [this] { return Post("/key?Menu+Shift").body; }));
    // A set drops duplicates, so its size equals the number of requests only if no two of them
    // gave the same answer.
    std::set<int> last;
    for (auto& answer : answers)
        last.insert(std::stoi(answer.get()));
    EXPECT_EQ(static_cast<std::size_t>(Requests), last.size()) << "two requests answered the same ticket";
    std::set<int> tickets;
    // Eight requests with two keys each make 16 events. They go into a set because the test makes
    // no claim about their order.
    for (int i = 0; i < 2 * Requests; ++i) {
        const std::string event = NextEvent();
        const auto at = event.find("\"ticket\": ");
        ASSERT_NE(std::string::npos, at) << event;
        // The searched text is ten characters long, so the number starts ten places after its
        // beginning.
        tickets.insert(std::stoi(event.substr(at + 10)));
    }
    // Sixteen different numbers with 1 as the smallest and 16 as the largest can only be 1 to 16
    // without a gap.
    EXPECT_EQ(static_cast<std::size_t>(2 * Requests), tickets.size());
    EXPECT_EQ(1, *tickets.begin());
    EXPECT_EQ(2 * Requests, *tickets.rbegin());
    // The ticket before each answer must exist as well. An answer of 1, the first ticket of a
    // pair, would fail here since there is no ticket 0.
    for (int ticket : last)
        EXPECT_TRUE(tickets.count(ticket) == 1 && tickets.count(ticket - 1) == 1);
}

// The routes go away under the prefix they were added with. The test only demands that the success
// codes are gone and leaves open how the server answers an unknown path.
TEST_F(InputOperationTest, RemoveTakesTheRoutesOff)
{
    operation.Remove(*s.server, Input);
    EXPECT_THAT(Post("/key?Menu").statusLine, ::testing::Not(HasSubstr("202")));
    EXPECT_THAT(s.GetAnswer(Input + "/defaultDuration").statusLine, ::testing::Not(HasSubstr("200")));
}

// The name of an icon shown on a button stands for its key: a top icon is
// Shift and the key, a bottom icon the key alone; other names stay as given.
TEST_F(InputOperationTest, IconNamesBecomeKeys)
{
    // Ids 0 to 39 take their names from the icon helper, and the three added names follow at 40 to
    // 42. The ids in nameToId must match these positions in idToName.
    auto tables = std::make_shared<IconNameTables>();
    for (unsigned id = 0; id < 40; ++id)
        tables->idToName.emplace_back(Features::IconHelper::GetString(id));
    tables->idToName.insert(tables->idToName.end(), {"Cam1", "Cam2", "Cam3"});
    tables->nameToId = {{"Cam1", 40}, {"Cam2", 41}, {"Cam3", 42}};
    SetIconNameTables(std::move(tables));
    auto& icons = leverModule->Get<Features::IconButtonsFeature>();
    // Id 41 is "Cam2", placed on top of key 2. Id 40 is "Cam1", placed at the bottom of key 3.
    icons.SetTopIcon(2, 41, 41);
    icons.SetBottomIcon(3, 40, 40);

    // "Cam2" turns into Shift and key 2, "Cam1" into key 3 alone. Two names therefore draw three
    // tickets.
    EXPECT_EQ("3\n", Post("/key?Cam2+Cam1").body);
    EXPECT_EQ(TicketEvent(1, 0, Param("Shift")), NextEvent());
    EXPECT_EQ(TicketEvent(2, 0, Param(GetKeyName(*leverModule, 2).c_str())), NextEvent());
    EXPECT_EQ(TicketEvent(3, 0, Param(GetKeyName(*leverModule, 3).c_str())), NextEvent());

    // "Cam3" is in the name tables but on no button, so it stays as given and fails like any
    // unknown key.
    EXPECT_EQ("4\n", Post("/key?Cam3").body);
    EXPECT_THAT(NextEvent(), HasSubstr("\"message\": \"PreCondition button button not found Cam3\""));
}

// Routes registered for an owner reach the object while the owner lives and
// refuse once it is gone, instead of reaching an object that went with it.
TEST_F(InputOperationTest, RoutesOfAnOwnerRefuseOnceTheOwnerIsGone)
{
    // The value does not matter; only the lifetime of the shared pointer does.
    auto owner = std::make_shared<int>(0);
    // SetUp has already added the routes without an owner. They are removed and added again after
    // SetOwner, so that the routes under test are registered for this owner.
    operation.Remove(*s.server, Input);
    operation.SetOwner(owner);
    operation.AddRoutes(*s.server, Input);
    EXPECT_EQ("1\n", Post("/key?Menu").body);
    EXPECT_EQ(TicketEvent(1, 0, Param("Menu")), NextEvent());
    // This drops the test's only reference. The refusals below come about only because the
    // operation does not keep the owner alive itself; the operation object still exists.
    owner.reset();
    for (const char* route : {"/key?Menu", "/abort"}) {
        const HttpAnswer answer = Post(route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << route;
        EXPECT_THAT(answer.body, HasSubstr("The input routes are no longer served")) << route;
    }
    // The reading routes are bound to the owner in the same way as the commands.
    EXPECT_THAT(s.GetAnswer(Input + "/defaultDuration").body, HasSubstr("The input routes are no longer served"));
}
