// The web server end to end over loopback: lifecycle, registration and merging, listings,
// default routes, the error guard and routes that change while requests run.
#include "Oru/DevireController/Communication/CivetWeb/Execute.h"
#include "Oru/DevireController/Communication/CivetWeb/WebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Network/INetworkCards.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include "support/ExceptionChains.h"
#include "support/FixedPort.h"
#include "support/LoopbackHttpClient.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include <civetweb.h>
#include <json/json.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Oru::DevireController::Communication;
using Oru::Testing::HttpAnswer;
using Oru::Testing::HttpRequest;
using Oru::Testing::ParseAnswer;
using Oru::Testing::WebServerUnderTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using Oru::Testing::WhenTheFixedPortIsFree;

// The body is captured by value, so the handler keeps its own copy after the string passed at
// registration is gone. Many tests tell handlers apart by this text alone, so two competing
// registrations need different bodies.
WebHandlerCallback Text(std::string body)
{
    return [body](IConnection& connection) {
        // The view points into the closure's copy of the body, so it stays valid while the handler
        // itself is alive.
        return ResponseFactory().CreateSuccess(connection, std::string_view(body), "text/plain");
    };
}

// The expected address comes from the library's own card lookup, so the listings test holds on
// whichever machine it runs.
std::string PrimaryIp()
{
    return Oru::Wy::Core::INetworkCards::Create()->GetPrimaryIp().ToString();
}

// The servers under test listen on loopback only, and advertise it.
const std::string ListeningIp = "127.0.0.1";

// Turns the outcome of an action into text, so one comparison checks both that it threw and what
// it said. An action that returns normally gives "no exception", which the merge table also uses
// for accepted registrations. Something thrown that is no std::exception passes through to the
// caller.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

// A body that does not parse is recorded as a failure, but the function still returns a value.
// EXPECT is needed here because the ASSERT macros only work in functions returning void.
Json::Value ParseJson(const std::string& text)
{
    // newCharReader hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << text;
    return value;
}

// The keys of a hand-written JSON object in the order they were written.
std::vector<std::string> KeysInOrder(const std::string& body)
{
    // A parsed Json::Value sorts its members by name and loses the written order, so the raw text
    // is scanned instead. This relies on the body having one key per line.
    std::vector<std::string> keys;
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines holding only a brace are skipped. For a line starting with "message": the second
        // quote is at index 8, so substr(1, 7) gives message.
        if (line.size() > 1 && line[0] == '"')
            keys.push_back(line.substr(1, line.find('"', 1) - 1));
    }
    return keys;
}

// ---------------------------------------------------------------- lifecycle

TEST(WebServerLifecycleTest, BeforeInitializeThereIsNoPortAndNoRegistration)
{
    // Passing false leaves the server created but not initialized, which is the state this whole
    // test looks at.
    WebServerUnderTest s(false);
    EXPECT_EQ(s.server->GetPort(), 0);
    std::ostringstream routes;
    s.server->PrintRoutes(routes);
    EXPECT_EQ(routes.str(), "no port");
    std::ostringstream webSockets;
    s.server->PrintWebSocketRoutes(webSockets);
    EXPECT_EQ(webSockets.str(), "no port");

    // Registration needs a running civetweb instance, and each way of registering refuses with the
    // same message while there is none.
    EXPECT_EQ(MessageOf([&] { s.server->AddGetHandler("/a", Text("a")); }), "PreCondition _civet");
    EXPECT_EQ(MessageOf([&] { s.server->AddGetPatchHandler("/a", Text("a"), Text("b")); }), "PreCondition _civet");
    EXPECT_EQ(MessageOf([&] { s.server->AddHandlers("/a", Text("a"), Text("b"), Text("c")); }),
              "PreCondition _civet");
    EXPECT_EQ(MessageOf([&] { s.server->AddWebSocketHandler("/ws", {}); }), "PreCondition _civet");
    WebGetHandler handler(Text("a"));
    EXPECT_EQ(MessageOf([&] { s.server->AddHandler("/a", handler); }), "PreCondition _civet");
    // The refused registrations must leave no entry behind in either table.
    EXPECT_FALSE(s.server->HasUri("/a"));
    EXPECT_FALSE(s.server->HasUri("/ws"));
    // Unlike registration, removal is accepted without a civetweb instance: an exception from
    // either call would fail the test.
    s.server->RemoveHandler("/a");
    s.server->RemoveWebSocketHandler("/ws");
}

// Both steps bind the default port, so they share one test and never run side by side.
TEST(WebServerLifecycleTest, DefaultPortAndDefaultDirectory)
{
    WebServerUnderTest s(false);
    // Run on a server that was never initialized starts it on the default port, as the next check
    // shows.
    WhenTheFixedPortIsFree([&] { s.server->Run(); });
    ASSERT_EQ(s.server->GetPort(), 52720);
    s.server->AddGetHandler("/a", Text("a"));
    // Fifteen characters are exactly the length of "HTTP/1.1 200 OK".
    EXPECT_EQ(s.Get("/a").substr(0, 15), "HTTP/1.1 200 OK");
    // An empty root serves no files: civetweb would otherwise serve the whole file system.
    EXPECT_THAT(s.Get("/etc/hostname"), StartsWith("HTTP/1.1 404"));
    // Stopping gives up the port, which the second step below binds again. It also resets the port
    // to 0 and empties the route table.
    s.server->Stop();
    EXPECT_EQ(s.server->GetPort(), 0);
    EXPECT_FALSE(s.server->HasUri("/a"));

    WhenTheFixedPortIsFree([&] { s.server->Initialize(52720, "/"); });
    std::ostringstream routes;
    s.server->PrintRoutes(routes);
    // The first line of the listing names the address, then a space and the served folder. A root
    // of "/" shows up there as /tmp, the default directory, and not as the root of the file
    // system.
    const std::string first = routes.str().substr(0, routes.str().find('\n'));
    EXPECT_THAT(first, testing::EndsWith(":52720 /tmp"));
}

TEST(WebServerLifecycleTest, RootOfOneSlashServesTheDefaultDirectory)
{
    // mkdtemp writes the generated name over the six X characters, so this must be a writable
    // array and not a pointer to a literal.
    char folder[] = "/tmp/oru-web-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/page.txt";
    std::ofstream(file) << "served";
    // DefaultWebDirectory is a global shared by the tests in this program, so the old pointer is
    // kept and put back.
    const char* const previous = DefaultWebDirectory;
    DefaultWebDirectory = folder;

    {
        // The inner block destroys the server before the file and the folder it serves are
        // removed.
        WebServerUnderTest s(false);
        s.server->Initialize(0, "/");
        // The default is read during Initialize, so it can be restored at once. The checks below
        // still expect the temporary folder, which shows that the server does not look at the
        // global again.
        DefaultWebDirectory = previous;
        const HttpAnswer answer = s.GetAnswer("/page.txt");
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(answer.body, "served");
        std::ostringstream routes;
        s.server->PrintRoutes(routes);
        // With no routes registered the listing is this single line, so the whole text can be
        // compared.
        EXPECT_EQ(routes.str(), "Browse files at http://" + ListeningIp + ":" + std::to_string(s.Port()) + " " +
                                    folder + "\n");
    }
    std::remove(file.c_str());
    ::rmdir(folder);
}

// A server on every address advertises the primary card's address; one on a
// single address, that address, where it can be reached.
TEST(WebServerLifecycleTest, ListingsAdvertiseAnAddressItListensOn)
{
    for (const char* address : {"", "0.0.0.0", "127.0.0.1"}) {
        // Logger and factory are declared before the server, which is handed both. Locals are
        // destroyed in reverse order, so they outlive it.
        Oru::Testing::RecordingLogger logger;
        ResponseFactory factory;
        const auto server = IWebServer::Create(factory, &logger, address);
        server->Initialize(0, "");
        server->AddDefaultRoutes();
        const std::string advertised = *address == '\0' || std::string(address) == "0.0.0.0" ? PrimaryIp() : address;
        EXPECT_EQ(advertised, server->GetIpString()) << address;
        const std::string origin = "http://" + advertised + ":" + std::to_string(server->GetPort());
        // One helper reaches the server in all three cases, because listening on every address
        // includes loopback.
        const HttpAnswer routes = ParseAnswer(HttpRequest(server->GetPort(), "GET", "/routes"));
        // The served folder follows the space after the origin. The root is empty here, so the
        // line ends right after that space.
        EXPECT_THAT(routes.body, StartsWith("Browse files at " + origin + " \n")) << address;
        EXPECT_THAT(routes.body, HasSubstr("GET " + origin + "/home\n")) << address;
        EXPECT_THAT(ParseAnswer(HttpRequest(server->GetPort(), "GET", "/home")).body,
                    HasSubstr("<a href = \"" + origin + "/\"</a>"))
            << address;
        server->Stop();
    }
}

// civetweb's own answers (files under the root, 404s) carry Date and
// Last-Modified headers formatted with gmtime on every worker: with many at
// once, each file answer still names the file's time.
TEST(WebServerDateHeaderTest, LastModifiedStaysRightUnderConcurrentAnswers)
{
    const Oru::Testing::TemporaryFolder folder("oru-web-dates");
    const std::string file = (folder.Path() / "old.txt").string();
    std::ofstream(file) << "old";
    // The two entries are the access and the modification time. 981173106 is 33 days, 4 hours, 5
    // minutes and 6 seconds after the start of 2001 in UTC, which gives the 3 February 04:05:06
    // expected in the header below.
    const timespec times[2] = {{981173106, 0}, {981173106, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), times, 0));
    WebServerUnderTest s(false);
    s.server->Initialize(0, folder.Path().string());

    // Twice this many threads run, half asking for the file and half for a missing one. Each half
    // makes 8 * 150 = 1200 requests, the total expected of both counters at the end.
    constexpr int Clients = 8;
    constexpr int Requests = 150;
    std::atomic<int> served{0};
    std::atomic<int> wrong{0};
    std::atomic<int> missing{0};
    // The Date value depends on when the answer is made, so only its shape can be checked. A
    // garbled or mixed-up value would break the pattern.
    const std::regex date("Date: [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} 20[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} GMT");
    std::vector<std::thread> clients;
    for (int client = 0; client < 2 * Clients; ++client) {
        clients.emplace_back([&, client] {
            // Even threads fetch the file and odd ones provoke a 404, so both kinds of answer are
            // formatted at the same time.
            const bool files = client % 2 == 0;
            for (int request = 0; request < Requests; ++request) {
                const HttpAnswer answer = s.GetAnswer(files ? "/old.txt" : "/missing.txt");
                bool right = false;
                bool dated = false;
                for (const std::string& header : answer.headers) {
                    // rfind with position 0 can only match at the start, so this is a prefix test.
                    if (header.rfind("Last-Modified: ", 0) == 0)
                        right = header == "Last-Modified: Sat, 03 Feb 2001 04:05:06 GMT";
                    if (header.rfind("Date: ", 0) == 0)
                        dated = std::regex_match(header, date);
                }
                if (files && answer.statusLine == "HTTP/1.1 200 OK")
                    ++served;
                if (!files && answer.statusLine.rfind("HTTP/1.1 404", 0) == 0)
                    ++missing;
                // Both flags start false, so an absent header counts as wrong just like a bad one.
                // A 404 is only held to its Date, since there is no file whose time it could name.
                if ((files && !right) || !dated)
                    ++wrong;
            }
        });
    }
    // The threads use the server, the regex and the counters by reference, so they must be joined
    // before the totals are read and before those locals go away.
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(Clients * Requests, served.load());
    EXPECT_EQ(Clients * Requests, missing.load());
    EXPECT_EQ(0, wrong.load()) << "answers with a wrong Date or Last-Modified";
}

// CGI and SSI files under the root are sent as they are, never executed.
TEST(WebServerLifecycleTest, ScriptsUnderTheRootAreNotExecuted)
{
    char folder[] = "/tmp/oru-web-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/run.cgi";
    const std::string page = std::string(folder) + "/page.shtml";
    // Run as a program, this would answer with the single word executed. Sent as a file it begins
    // with its shebang line, so the start of the body tells the two apart. It is made executable
    // below, so missing permissions cannot be what keeps it from running.
    std::ofstream(script) << "#!/bin/sh\necho 'Content-Type: text/plain'\necho\necho executed\n";
    std::ofstream(page) << "<!--#exec cmd=\"echo executed\" -->";
    ::chmod(script.c_str(), 0755);
    {
        // The server lives only in this block, so it is gone before its files are deleted.
        WebServerUnderTest s(false);
        s.server->Initialize(0, folder);
        const HttpAnswer cgi = s.GetAnswer("/run.cgi");
        EXPECT_EQ(cgi.statusLine, "HTTP/1.1 200 OK");
        EXPECT_THAT(cgi.body, StartsWith("#!/bin/sh"));
        const HttpAnswer ssi = s.GetAnswer("/page.shtml");
        // Processing the page would replace the directive with the command's output, so the body
        // must equal the file's text exactly.
        EXPECT_EQ(ssi.body, "<!--#exec cmd=\"echo executed\" -->");
    }
    // rmdir removes only empty folders, so both files have to go first.
    std::remove(script.c_str());
    std::remove(page.c_str());
    ::rmdir(folder);
}

TEST(WebServerLifecycleTest, StopEmptiesTheTablesAndTheServerCanStartAgain)
{
    WebServerUnderTest s;
    s.server->AddGetHandler("/a", Text("a"));
    s.server->AddWebSocketHandler("/ws", {});
    s.server->Stop();
    EXPECT_FALSE(s.server->HasUri("/a"));
    EXPECT_FALSE(s.server->HasUri("/ws"));
    // Only the presence of these messages is checked, not their order or what else was logged.
    // They must all be there by the time Stop has returned, while the server object itself still
    // exists.
    EXPECT_THAT(s.logger.Messages(), testing::IsSupersetOf({"WebServer::Stopping", "WebServer::Stopped",
                                                            "WS destructed"}));
    // Port 0 lets the system choose a free port, so the restart cannot collide with another
    // program.
    s.server->Initialize(0, "");
    s.server->AddGetHandler("/a", Text("again"));
    EXPECT_EQ(s.GetAnswer("/a").body, "again");
}

// The routes stay listed but the replacing civetweb server does not serve them;
// a route registered afterwards is served.
TEST(WebServerLifecycleTest, SecondInitializeServesOnlyRoutesAddedAfterIt)
{
    WebServerUnderTest s;
    s.server->AddGetHandler("/before", Text("before"));
    // This second Initialize comes without a Stop, so the route table keeps its entry while the
    // new civetweb instance knows nothing of it. The next two checks show both sides: HasCommand
    // is true, yet the request gets a 404.
    s.server->Initialize(0, "");
    EXPECT_TRUE(s.server->HasCommand("/before"));
    EXPECT_THAT(s.Get("/before"), StartsWith("HTTP/1.1 404"));
    s.server->AddGetHandler("/after", Text("after"));
    EXPECT_EQ(s.GetAnswer("/after").body, "after");
    // Adding PATCH merges it with the stored GET and registers the result with the current
    // civetweb instance. That brings the old GET callback back into service along with the new
    // one.
    s.server->AddPatchHandler("/before", Text("patch"));
    EXPECT_EQ(ParseAnswer(HttpRequest(s.Port(), "PATCH", "/before")).body, "patch");
    EXPECT_EQ(s.GetAnswer("/before").body, "before");
}

TEST(WebServerLifecycleTest, InitializeOnATakenPortThrows)
{
    WebServerUnderTest first;
    WebServerUnderTest second(false);
    // The first server still holds the port, so the bind fails and civetweb's exception reaches
    // the caller.
    EXPECT_THROW(second.server->Initialize(first.Port(), ""), CivetException);
    // A failed start must leave the server as if it had never been initialized.
    EXPECT_EQ(second.server->GetPort(), 0);
}

TEST(WebServerLifecycleTest, LogsItsSteps)
{
    WebServerUnderTest s(false);
    s.server->Initialize(0, "/");
    // On a server that is already initialized Run adds only its own message, with no second line
    // about the local directory.
    s.server->Run();
    EXPECT_THAT(s.logger.Messages(),
                ElementsAre("WebServer::constructor", "Http browsing to local directory /tmp", "WebServer::Run"));
}

// ---------------------------------------------------------------- registration and merging

class WebServerRoutesTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // Returns the methods listed for one uri in the order of the listing, each followed by a
    // semicolon, such as "GET;PATCH;". A uri that is not listed gives an empty string.
    std::string Listing(const std::string& uri) const
    {
        std::ostringstream routes;
        s.server->PrintRoutes(routes);
        std::istringstream lines(routes.str());
        std::string line, found;
        // Including the port anchors the uri at its start. Looking for "/one" does not match a
        // line ending in "/x/one", because there the port is followed by "/x".
        const std::string suffix = ":" + std::to_string(s.Port()) + uri;
        while (std::getline(lines, line)) {
            // The length is compared first, because the subtraction is unsigned and would wrap
            // around on a line shorter than the suffix.
            if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                found += line.substr(0, line.find(' ')) + ";";
        }
        return found;
    }
    std::string Answer(const std::string& method, const std::string& uri) const
    {
        const HttpAnswer answer = ParseAnswer(HttpRequest(s.Port(), method, uri));
        // A success gives the body, and anything else the first twelve characters of the status
        // line, such as "HTTP/1.1 404". Callers can thus compare either outcome with one string.
        return answer.statusLine == "HTTP/1.1 200 OK" ? answer.body : answer.statusLine.substr(0, 12);
    }
};

// Any method name other than the three tested, such as the table's COMPOSITE, registers GET and
// PATCH together. Their bodies get different endings, so "old" becomes "old-get" and "old-patch"
// and an answer shows which part served it.
void Register(IWebServer& server, const std::string& method, const std::string& uri, const std::string& body)
{
    if (method == "GET")
        server.AddGetHandler(uri, Text(body));
    else if (method == "POST")
        server.AddPostHandler(uri, Text(body));
    else if (method == "PATCH")
        server.AddPatchHandler(uri, Text(body));
    else
        server.AddGetPatchHandler(uri, Text(body + "-get"), Text(body + "-patch"));
}

TEST_F(WebServerRoutesTest, SecondRegistrationMergesByMethod)
{
    // A refused registration leaves the stored route working as before. An accepted one need not
    // change anything: GET or POST added to a GET route keeps the old answers. In the row PATCH
    // then GET, the two become one composite, so GET answers "new" and PATCH still answers "old".
    // Composites answer POST with exactly 400, because their POST callback is empty.
    const struct
    {
        const char* stored;
        const char* added;
        const char* error;   // nullptr when the registration is accepted
        const char* listing; // methods listed for the uri
        const char* get;     // answers: the body, or the first part of the status line
        const char* patch;
        const char* post;
    } cases[] = {
        {"GET", "GET", nullptr, "GET;", "old", "HTTP/1.1 4", "HTTP/1.1 4"},
        {"GET", "POST", nullptr, "GET;", "old", "HTTP/1.1 4", "HTTP/1.1 4"},
        {"GET", "PATCH", nullptr, "GET;PATCH;", "old", "new", "HTTP/1.1 400"},
        {"POST", "GET", nullptr, "POST;", "HTTP/1.1 4", "HTTP/1.1 4", "old"},
        {"POST", "POST", "PreCondition get", "POST;", "HTTP/1.1 4", "HTTP/1.1 4", "old"},
        {"POST", "PATCH", "PreCondition get", "POST;", "HTTP/1.1 4", "HTTP/1.1 4", "old"},
        {"PATCH", "GET", nullptr, "GET;PATCH;", "new", "old", "HTTP/1.1 400"},
        {"PATCH", "POST", "PreCondition get", "PATCH;", "HTTP/1.1 4", "old", "HTTP/1.1 4"},
        {"PATCH", "PATCH", "PreCondition get", "PATCH;", "HTTP/1.1 4", "old", "HTTP/1.1 4"},
        {"COMPOSITE", "GET", nullptr, "GET;PATCH;", "old-get", "old-patch", "HTTP/1.1 400"},
        {"COMPOSITE", "POST", nullptr, "GET;PATCH;", "old-get", "old-patch", "HTTP/1.1 400"},
        {"COMPOSITE", "PATCH", nullptr, "GET;PATCH;", "old-get", "new", "HTTP/1.1 400"},
    };
    int index = 0;
    for (const auto& c : cases) {
        // The twelve cases run against one server, so each gets its own uri, /merge0 to /merge11,
        // and no case meets the routes of another.
        const std::string uri = "/merge" + std::to_string(index++);
        SCOPED_TRACE(std::string(c.stored) + " then " + c.added + " on " + uri);
        Register(*s.server, c.stored, uri, "old");
        // Only the second registration may fail. An exception from the first is not caught here
        // and ends the test.
        const std::string error = MessageOf([&] { Register(*s.server, c.added, uri, "new"); });
        EXPECT_EQ(error, c.error == nullptr ? "no exception" : c.error);
        // The listing and the three answers are checked after refused registrations too, so a
        // half-applied merge would show.
        EXPECT_EQ(Listing(uri), c.listing);
        EXPECT_THAT(Answer("GET", uri), StartsWith(c.get));
        EXPECT_THAT(Answer("PATCH", uri), StartsWith(c.patch));
        EXPECT_THAT(Answer("POST", uri), StartsWith(c.post));
    }
}

TEST_F(WebServerRoutesTest, GetAndPatchInEitherOrderMakeOneComposite)
{
    s.server->AddGetHandler("/one", Text("get"));
    s.server->AddPatchHandler("/one", Text("patch"));
    s.server->AddPatchHandler("/two", Text("patch"));
    s.server->AddGetHandler("/two", Text("get"));
    const std::string prefix = "http://" + ListeningIp + ":" + std::to_string(s.Port());
    std::ostringstream routes;
    s.server->PrintRoutes(routes);
    // One string for all four lines also checks that they are adjacent and that GET comes before
    // PATCH, even for "/two" where PATCH was registered first. The leading newline makes the first
    // GET begin a line.
    EXPECT_THAT(routes.str(), HasSubstr("\nGET " + prefix + "/one\nPATCH " + prefix + "/one\nGET " + prefix +
                                        "/two\nPATCH " + prefix + "/two\n"));
    EXPECT_EQ(Answer("PATCH", "/two"), "patch");
    EXPECT_EQ(Answer("GET", "/two"), "get");
}

TEST_F(WebServerRoutesTest, RefusesUrisWithoutLeadingSlash)
{
    for (const std::string uri : {"events", ""}) {
        SCOPED_TRACE(uri);
        // The message carries the source text of the failed condition, so rewording that condition
        // in the server changes this string as well.
        const std::string expected = "PreCondition !uri.empty() && uri[0] == '/'";
        EXPECT_EQ(MessageOf([&] { s.server->AddGetHandler(uri, Text("x")); }), expected);
        EXPECT_EQ(MessageOf([&] { s.server->AddPostHandler(uri, Text("x")); }), expected);
        EXPECT_EQ(MessageOf([&] { s.server->AddPatchHandler(uri, Text("x")); }), expected);
        // The refusal has to come before the table is touched.
        EXPECT_FALSE(s.server->HasCommand(uri.c_str()));
    }
}

TEST_F(WebServerRoutesTest, AllThreeMethodsThroughAddHandlers)
{
    s.server->AddHandlers("/all", Text("get"), Text("patch"), Text("post"));
    // The listing order is fixed as GET, PATCH, POST, whatever the order of the arguments.
    EXPECT_EQ(Listing("/all"), "GET;PATCH;POST;");
    EXPECT_EQ(Answer("GET", "/all"), "get");
    EXPECT_EQ(Answer("PATCH", "/all"), "patch");
    EXPECT_EQ(Answer("POST", "/all"), "post");
    // A method no handler serves goes back to civetweb.
    EXPECT_THAT(Answer("PUT", "/all"), StartsWith("HTTP/1.1 4"));
}

TEST_F(WebServerRoutesTest, AddGetPatchHandlerReplacesWithoutMerging)
{
    s.server->AddHandlers("/r", Text("get"), Text("patch"), Text("post"));
    // The earlier handler is dropped as a whole, so POST vanishes from the listing. Adding a
    // single method with AddGetHandler or AddPatchHandler would have merged with the stored route
    // instead.
    s.server->AddGetPatchHandler("/r", Text("get2"), Text("patch2"));
    EXPECT_EQ(Listing("/r"), "GET;PATCH;");
    EXPECT_EQ(Answer("GET", "/r"), "get2");
    EXPECT_EQ(Answer("PATCH", "/r"), "patch2");
}

TEST_F(WebServerRoutesTest, PostOnAGetPatchRouteIsTheJsonErrorOfItsEmptyCallback)
{
    s.server->AddGetPatchHandler("/gp", Text("get"), Text("patch"));
    const HttpAnswer answer = ParseAnswer(HttpRequest(s.Port(), "POST", "/gp"));
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
    // Calling an empty std::function throws std::bad_function_call, which the error guard turns
    // into a 400. The text is what libstdc++ returns from what(), so another standard library may
    // word it differently.
    EXPECT_EQ(ParseJson(answer.body)["message"].asString(), "bad_function_call");
}

TEST_F(WebServerRoutesTest, RemovedRoutesGoBackToCivetweb)
{
    s.server->AddGetHandler("/gone", Text("here"));
    EXPECT_EQ(Answer("GET", "/gone"), "here");
    s.server->RemoveHandler("/gone");
    // Removing a uri that was never registered must pass without an exception.
    s.server->RemoveHandler("/never");
    EXPECT_FALSE(s.server->HasCommand("/gone"));
    EXPECT_THAT(Answer("GET", "/gone"), StartsWith("HTTP/1.1 404"));
    // Removal leaves nothing behind that would block the same uri from being registered again.
    s.server->AddGetHandler("/gone", Text("back"));
    EXPECT_EQ(Answer("GET", "/gone"), "back");
}

TEST_F(WebServerRoutesTest, HasUriAsksBothTables)
{
    s.server->AddGetHandler("/cmd", Text("x"));
    s.server->AddWebSocketHandler("/ws", {});
    EXPECT_TRUE(s.server->HasCommand("/cmd"));
    EXPECT_FALSE(s.server->HasWebSocket("/cmd"));
    EXPECT_TRUE(s.server->HasWebSocket("/ws"));
    EXPECT_FALSE(s.server->HasCommand("/ws"));
    EXPECT_TRUE(s.server->HasUri("/cmd"));
    EXPECT_TRUE(s.server->HasUri("/ws"));
    EXPECT_FALSE(s.server->HasUri("/other"));
    // A null uri is simply not found.
    EXPECT_FALSE(s.server->HasUri(nullptr));
}

// A handler registered directly is served as it is and stays out of the route table.
TEST_F(WebServerRoutesTest, AddHandlerRegistersWithCivetwebOnly)
{
    // The handler is a local of this test, so its route is removed below before it goes out of
    // scope.
    WebGetHandler handler(Text("direct"));
    s.server->AddHandler("/direct", handler);
    EXPECT_EQ(Answer("GET", "/direct"), "direct");
    EXPECT_FALSE(s.server->HasCommand("/direct"));
    // Removal has to reach civetweb even though the route table holds no entry for this uri.
    s.server->RemoveHandler("/direct");
    EXPECT_THAT(Answer("GET", "/direct"), StartsWith("HTTP/1.1 404"));
}

// Routes change from worker threads while other workers serve them: a request must
// meet either the old or the new handler, never a destroyed one.
TEST_F(WebServerRoutesTest, RoutesReplacedAndRemovedWhileRequestsRun)
{
    s.server->AddGetHandler("/busy", Text("v0"));
    std::atomic<bool> done{false};
    std::thread changer([&] {
        // Every third round also removes the route, which makes 100 removals in 300 rounds. The
        // last round is one of them, so the route is gone once the thread ends.
        for (int i = 1; i <= 300; ++i) {
            s.server->AddGetPatchHandler("/busy", Text("v" + std::to_string(i)), Text("p"));
            if (i % 3 == 0)
                s.server->RemoveHandler("/busy");
        }
        done = true;
    });
    int answered = 0;
    int left = 0;
    // At least one request, also when the changer finishes first.
    do {
        const HttpAnswer answer = ParseAnswer(HttpRequest(s.Port(), "GET", "/busy"));
        if (answer.statusLine == "HTTP/1.1 200 OK") {
            // Any version is acceptable, since the request may meet whichever one is current. The
            // "p" body belongs to PATCH and must not appear on a GET.
            EXPECT_THAT(answer.body, StartsWith("v"));
            ++answered;
        } else {
            // Between a removal and the next registration civetweb itself answers with 404. Any
            // other status would mean the request met a route in a broken state.
            EXPECT_THAT(answer.statusLine, StartsWith("HTTP/1.1 404"));
            ++left;
        }
    } while (!done);
    // The thread uses the server and the flag by reference, so it must finish before the test
    // returns.
    changer.join();
    EXPECT_GT(answered + left, 0);
}

// A handler that removes its own route still answers: the request holds the handler.
TEST_F(WebServerRoutesTest, HandlerThatRemovesItsOwnRouteFinishes)
{
    IWebServer& server = *s.server;
    server.AddGetHandler("/self", [&server](IConnection& connection) {
        server.RemoveHandler("/self");
        // A route is also added from inside the running request. If serving a request held a lock
        // that changing routes needs, this would hang.
        server.AddGetHandler("/other", Text("other"));
        // The captured server reference is stored in the closure, so using it after the removal
        // depends on the handler still being alive.
        return server.ResponseFactory().CreateSuccess(connection, std::string_view("removed"), "text/plain");
    });
    EXPECT_EQ(Answer("GET", "/self"), "removed");
    EXPECT_FALSE(server.HasCommand("/self"));
    EXPECT_EQ(Answer("GET", "/other"), "other");
}

// ---------------------------------------------------------------- default routes and listings

class WebServerDefaultRoutesTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // Each test here starts with the routes /civet, /exit, /home and /routes, which the expected
    // listings below include.
    void SetUp() override { s.server->AddDefaultRoutes(); }

    std::string Prefix() const { return "http://" + ListeningIp + ":" + std::to_string(s.Port()); }
};

TEST_F(WebServerDefaultRoutesTest, HomeListsTheRoutesInTableOrder)
{
    const std::string raw = s.Get("/home");
    const std::string body = "<!DOCTYPE html><html>\r\n"
                             "<head>\n<title>Oru</title>\n</head>\r\n"
                             "<body>\n"
                             "<h2>Oru Web Server</h2>\r\n"
                             "<p>CivetWeb version 1.13.0.0</p>\r\n"
                             "<p>Oru Library version 1.0.0.0</p>\r\n"
                             "<a href = \"" + Prefix() + "/\"</a>http ->\r\n"
                             "<ul><li>GET/<a href=\"/civet\"</a>civet</li>\r\n"
                             "<li>GET/<a href=\"/exit\"</a>exit</li>\r\n"
                             "<li>GET/<a href=\"/home\"</a>home</li>\r\n"
                             "<li>GET/<a href=\"/routes\"</a>routes</li>\r\n"
                             "</ul>\n"
                             "</body></html>";
    // The raw answer is compared, so the order of the headers counts too. Content-Length is
    // computed from the expected body, and a changed page needs only the text above updated.
    EXPECT_EQ(raw, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(WebServerDefaultRoutesTest, RoutesListsEveryRouteAndWebSocket)
{
    s.server->AddGetPatchHandler("/controller/auto", Text("a"), Text("b"));
    s.server->AddWebSocketHandler("/controller/events", {});
    // The HTTP routes come sorted by uri, so /controller/auto lands between /civet and /exit
    // although it was added last. Web sockets follow after them, with the ws scheme.
    const std::string body = "Browse files at " + Prefix() + " \n" +
                             "GET " + Prefix() + "/civet\n" +
                             "GET " + Prefix() + "/controller/auto\nPATCH " + Prefix() + "/controller/auto\n" +
                             "GET " + Prefix() + "/exit\n" +
                             "GET " + Prefix() + "/home\n" +
                             "GET " + Prefix() + "/routes\n" +
                             "WebSocket ws://" + ListeningIp + ":" + std::to_string(s.Port()) +
                             "/controller/events\n";
    EXPECT_EQ(s.Get("/routes"), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(WebServerDefaultRoutesTest, CivetAnswersCivetwebsSystemInformation)
{
    char expected[512];
    // The expected text comes from civetweb itself, because it depends on how and where the
    // library was built.
    const int length = mg_get_system_info(expected, sizeof(expected));
    ASSERT_GT(length, 0);
    // The returned length can exceed the buffer when the text is cut off, so this makes sure the
    // whole text fitted before it is compared.
    ASSERT_LT(length, 512);
    const HttpAnswer answer = s.GetAnswer("/civet");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
    EXPECT_THAT(answer.headers, ElementsAre("Content-Type: text/plain", "Connection: close",
                                            "Content-Length: " + std::to_string(length)));
    EXPECT_EQ(answer.body, std::string(expected, static_cast<size_t>(length)));
}

// The answer of a real client, byte for byte.
TEST_F(WebServerDefaultRoutesTest, CurlReadsTheSameBytes)
{
    s.server->AddGetHandler("/text", Text("OK"));
    // -s keeps progress output away, and -i puts the status line and headers in front of the body.
    const std::string command = "curl -s -i http://127.0.0.1:" + std::to_string(s.Port()) + "/text";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n = 0;
    // The output is read to its end before pclose, so curl never writes into a closed pipe.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    // A status of 0 means that curl ran and succeeded. Without curl installed the test fails here
    // and not at the comparison of the text.
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(output, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: 2\r\n"
                      "\r\nOK");
}

TEST(WebServerExitTest, ExitAnswersByeAndStopsTheServer)
{
    WebServerUnderTest s;
    s.server->AddDefaultRoutes();
    // The client must receive the complete answer although the request brings the server down.
    EXPECT_EQ(s.Get("/exit"), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                              "Content-Length: 4\r\n\r\nBye!");
    // The stop may still be running when the client already has its answer, so its effects are
    // polled for and not checked once.
    EXPECT_TRUE(Oru::Testing::Eventually([&] { return !s.server->HasUri("/home"); }));
    EXPECT_TRUE(Oru::Testing::Eventually([&] { return s.server->GetPort() == 0; }));
    // The stop has run to its end, so the server starts again.
    EXPECT_TRUE(Oru::Testing::Eventually([&] {
        // The messages are taken once into a local, so that begin and end belong to the same
        // container.
        const auto messages = s.logger.Messages();
        return std::find(messages.begin(), messages.end(), "WebServer::Stopped") != messages.end();
    }));
    s.server->Initialize(0, "");
    s.server->AddDefaultRoutes();
    EXPECT_EQ(s.GetAnswer("/exit").body, "Bye!");
}

// ---------------------------------------------------------------- the error guard

class WebServerErrorTest : public Oru::Testing::SharedWebServerTest
{
};

// The exception text checked below names this function, so renaming it or moving it out of the
// unnamed namespace changes the expected string. Being noreturn, it also lets the handler lambda
// end without a return statement.
[[noreturn]] void ThrowPrecondition()
{
    PRECONDITION(false, "Specify arguments");
    // The macro always throws on false, but the compiler may not see that. Returning from a
    // noreturn function would be undefined behaviour.
    std::abort();
}

TEST_F(WebServerErrorTest, BaseExceptionAnswersTheFiveKeys)
{
    s.server->AddGetHandler("/fail", [](IConnection&) -> std::unique_ptr<IServerResponse> { ThrowPrecondition(); });
    const HttpAnswer answer = s.GetAnswer("/fail");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_THAT(answer.headers, ElementsAre("Content-Type: application/Json", "Connection: close",
                                            "Content-Length: " + std::to_string(answer.body.size())));
    // The order is read from the raw text, as parsing would lose it.
    EXPECT_THAT(KeysInOrder(answer.body), ElementsAre("_type", "message", "location", "exception", "callstack"));
    EXPECT_THAT(answer.body, StartsWith("{\n\"_type\": \"Error\",\n\"message\": \"PreCondition false Specify "
                                        "arguments\",\n\"location\": \""));
    EXPECT_THAT(answer.body, testing::EndsWith("\"\n}\n"));

    const Json::Value value = ParseJson(answer.body);
    EXPECT_EQ(value["_type"].asString(), "Error");
    // The message is made of the word PreCondition, the source text of the condition and the extra
    // argument.
    EXPECT_EQ(value["message"].asString(), "PreCondition false Specify arguments");
    // Relative to the source tree, whatever the build machine's folders.
    EXPECT_THAT(value["location"].asString(),
                testing::MatchesRegex("tests/lib/Oru/DevireController/Communication/CivetWeb/WebServerTest\\.cpp:[0-9]+"));
    // The chain: the quoted message, the place and the function, then the line end.
    EXPECT_EQ(value["exception"].asString(), "'PreCondition false Specify arguments' " +
                                                 value["location"].asString() + " in void {anonymous}::ThrowPrecondition()\n");
    // The frames differ between builds and machines, so only the closing line end is checked.
    EXPECT_THAT(value["callstack"].asString(), testing::EndsWith("\n"));
    // The separators are the two characters backslash and n on the wire.
    EXPECT_THAT(answer.body, HasSubstr("ThrowPrecondition()\\n\",\n\"callstack\": \""));
}

TEST_F(WebServerErrorTest, NestedChainIsWrittenOutermostFirst)
{
    s.server->AddGetHandler("/nested", [](IConnection&) -> std::unique_ptr<IServerResponse> {
        // The outer member has an empty function name and the inner one a filled one, so both
        // forms of a place are covered. The middle member is a plain standard exception without
        // any place.
        Oru::Testing::ThrowChain({Oru::Testing::BaseMember("outer", {"", "outer.cpp", 1}),
                                  Oru::Testing::StdMember("middle"),
                                  Oru::Testing::BaseMember("inner", {"f()", "inner.cpp", 3})});
    });
    const Json::Value value = ParseJson(s.GetAnswer("/nested").body);
    // The message and location keys describe the outermost exception only; the whole chain is
    // under the exception key.
    EXPECT_EQ(value["message"].asString(), "outer");
    EXPECT_EQ(value["location"].asString(), "outer.cpp:1");
    // Each level is indented by two more spaces, so the third line starts with four. Only members
    // with a place are quoted, and " in f()" is written only where a function name is given.
    EXPECT_EQ(value["exception"].asString(), "'outer' outer.cpp:1\n  middle\n    'inner' inner.cpp:3 in f()\n");
}

TEST_F(WebServerErrorTest, StandardExceptionAnswersTheReducedForm)
{
    s.server->AddGetHandler("/std", [](IConnection&) -> std::unique_ptr<IServerResponse> {
        throw std::runtime_error("boom");
    });
    const HttpAnswer answer = s.GetAnswer("/std");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
    // A plain standard exception carries no source place, so the location is empty and the
    // exception and callstack keys are left out.
    EXPECT_EQ(answer.body, "{\n\"_type\": \"Error\",\n\"message\": \"boom\",\n\"location\": \"\"\n}\n");
}

// Something that is no std::exception must not unwind into civetweb's C code.
TEST_F(WebServerErrorTest, AnythingElseAnswersUnknown)
{
    s.server->AddGetHandler("/int", [](IConnection&) -> std::unique_ptr<IServerResponse> { throw 42; });
    const HttpAnswer answer = s.GetAnswer("/int");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(answer.body, "{\n\"_type\": \"Error\",\n\"message\": \"Unknown\",\n\"location\": \"\"\n}\n");
    // The server goes on serving.
    EXPECT_EQ(s.GetAnswer("/int").statusLine, "HTTP/1.1 400 Bad Request");
}

// A message with quotes, backslashes or line ends must still give a readable JSON body.
TEST_F(WebServerErrorTest, MessagesAreEscaped)
{
    // This holds a quote, a backslash, a line end and a tab, each of which must be escaped inside
    // a JSON string.
    const std::string message = "say \"hi\" \\ then\nnext\ttab";
    s.server->AddGetHandler("/escape", [message](IConnection&) -> std::unique_ptr<IServerResponse> {
        // Built directly and not through the macro, the exception carries exactly this message,
        // with no condition text in front.
        throw Oru::Wy::Core::Exception::PreCondition(ORU_SOURCE_INFO, message);
    });
    s.server->AddGetHandler("/escapestd", [message](IConnection&) -> std::unique_ptr<IServerResponse> {
        throw std::runtime_error(message);
    });
    const Json::Value base = ParseJson(s.GetAnswer("/escape").body);
    // After parsing, the message must equal the original, so nothing may be lost or escaped twice.
    EXPECT_EQ(base["message"].asString(), message);
    EXPECT_THAT(base["exception"].asString(), StartsWith("'" + message + "' "));
    const HttpAnswer standard = s.GetAnswer("/escapestd");
    // The reduced form has no parts that vary, so here the escaping is checked byte for byte as
    // well.
    EXPECT_EQ(standard.body, "{\n\"_type\": \"Error\",\n\"message\": \"say \\\"hi\\\" \\\\ then\\nnext\\ttab\",\n"
                             "\"location\": \"\"\n}\n");
}

TEST_F(WebServerErrorTest, EmptyResponseSendsNothing)
{
    s.server->AddGetHandler("/nothing", [](IConnection&) { return std::unique_ptr<IServerResponse>(); });
    // A handler that returns a null response leaves the connection without even a status line, and
    // the client reads an empty string.
    EXPECT_EQ(s.Get("/nothing"), "");
}

TEST(ExecuteTest, RefusesANullConnection)
{
    // With no connection there is nowhere to write an error answer, so this exception reaches the
    // caller instead of becoming a 400.
    EXPECT_EQ(MessageOf([] { Execute(nullptr, Text("x")); }), "PreCondition conn");
}

} // namespace
