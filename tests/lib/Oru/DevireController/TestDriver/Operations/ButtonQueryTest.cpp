// The button routes on a loopback server over the fake bus's modules: documents, queries taken as they arrive, errors and concurrent requests.
#include "Oru/DevireController/TestDriver/Operations/ButtonQuery.h"

#include "support/FakePanel.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::KeyState;
using Oru::Testing::HttpAnswer;

// A 15-key module with F2 pressed, a lever module showing PLAY on L1 and a jog-dial module.
class ButtonQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // F2 is key index 1 on the 15-key module and L1 is index 0 on the lever. The state and the
    // icon set here have to stay fixed during a test, because the tests compare replies with texts
    // that Expected() writes from the same modules.
    void SetUp() override
    {
        keys->Get<Features::KeysFeature>().SetState(*keys, 1, KeyState::JustPressed);
        lever->Get<Features::IconButtonsFeature>().SetTopIcon(0, 130, 130);
        query.AddRoutes(*s.server, "/controller");
    }

    // What a new printer with the default options writes.
    std::string Expected(const std::function<void(ButtonsPrinter&, std::ostream&)>& write)
    {
        // Options given to a printer stay in force on it, so the fixture's own printer is not used
        // here. After one "pressed=1" text, a shared printer would filter each later expected text
        // as well.
        ButtonPrinter printer;
        ButtonsPrinter documents(modules, printer);
        std::ostringstream os;
        write(documents, os);
        return os.str();
    }

    // Members are initialised in this order: the panel creates the modules, Modules takes the
    // panel's controller, and the query is built last from modules and printer.
    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> keys = panel.Add(ModuleType::A_10Buttons);
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    ButtonPrinter printer;
    ButtonQuery query{&s.logger, s.factory, modules, printer};
};

// Threads: its test sends requests from several threads at once.
using ButtonQueryThreadsTest = ButtonQueryTest;

} // namespace

TEST_F(ButtonQueryTest, Documents)
{
    using Write = std::function<void(ButtonsPrinter&, std::ostream&)>;
    // Each URI is paired with the direct printer call that must give the same bytes, so only the
    // routing is tested here and not the JSON layout. The last pair calls LogInputsBrief without a
    // name, which means that /keys/brief ignores its query and still lists all modules.
    const std::pair<const char*, Write> cases[] = {
        {"/buttons", [](ButtonsPrinter& p, std::ostream& os) { p.LogAll(os); }},
        {"/buttons?pressed=1", [](ButtonsPrinter& p, std::ostream& os) { p.LogAll(os, "pressed=1"); }},
        {"/buttons?F5-2x5", [](ButtonsPrinter& p, std::ostream& os) { p.LogAll(os, "F5-2x5"); }},
        {"/button?L1", [](ButtonsPrinter& p, std::ostream& os) { p.Log(os, "L1"); }},
        {"/keys", [](ButtonsPrinter& p, std::ostream& os) { p.LogInputs(os); }},
        {"/keys?Jog", [](ButtonsPrinter& p, std::ostream& os) { p.LogInputs(os, "Jog"); }},
        {"/keys/brief", [](ButtonsPrinter& p, std::ostream& os) { p.LogInputsBrief(os); }},
        {"/keys/brief?F5-2x5", [](ButtonsPrinter& p, std::ostream& os) { p.LogInputsBrief(os); }},
    };
    for (const auto& [uri, write] : cases) {
        const HttpAnswer answer = s.GetAnswer(std::string("/controller") + uri);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << uri;
        EXPECT_EQ("application/json", Oru::Testing::ContentType(answer)) << uri;
        EXPECT_EQ(Expected(write), answer.body) << uri;
    }
}

// Every request starts from the default options: a filter given to one
// request does not reach the next.
TEST_F(ButtonQueryTest, OptionsLastOneRequest)
{
    const std::string all = Expected([](ButtonsPrinter& p, std::ostream& os) { p.LogAll(os); });
    const std::string pressed = s.GetAnswer("/controller/buttons?pressed=1").body;
    // If the filter had no effect, both texts would be equal and the last comparison would prove
    // nothing.
    EXPECT_NE(all, pressed);
    EXPECT_THAT(pressed, ::testing::HasSubstr("\"name\": \"F2\""));
    EXPECT_THAT(pressed, ::testing::Not(::testing::HasSubstr("\"name\": \"F1\"")));
    EXPECT_EQ(all, s.GetAnswer("/controller/buttons").body);
}

// The query reaches the printer still encoded; lookups that find nothing fail.
TEST_F(ButtonQueryTest, Errors)
{
    // With no query the name is empty, so the first message ends in a space. "F5%2D2x5" would name
    // the 15-key module if it were decoded; Jog does exist, but has no buttons to list.
    const std::pair<const char*, const char*> cases[] = {
        {"/button", "Button not found "},
        {"/button?Nope", "Button not found Nope"},
        {"/buttons?F5%2D2x5", "Module not found F5%2D2x5"},
        {"/buttons?Jog", "no buttons on Jog"},
        {"/keys?Nope", "Module not found Nope"},
    };
    for (const auto& [uri, message] : cases) {
        const HttpAnswer answer = s.GetAnswer(std::string("/controller") + uri);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << uri;
        // Only the end is compared, because some of these messages start with the text of the
        // failed precondition and others do not.
        EXPECT_THAT(Oru::Testing::ErrorMessage(answer), ::testing::EndsWith(message)) << uri;
    }
}

TEST_F(ButtonQueryTest, RemoveWithdrawsTheRoutes)
{
    // The prefix has to match the one given to AddRoutes, as the URIs checked below are built from
    // both parts.
    query.Remove(*s.server, "/controller");
    for (const char* uri : {"/controller/buttons", "/controller/button", "/controller/keys", "/controller/keys/brief"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
}

// Requests on several workers at once each get a whole document: no
// counter or option of one request reaches another.
TEST_F(ButtonQueryThreadsTest, ConcurrentRequestsGetWholeDocuments)
{
    // The expected texts are written before the first thread starts and are only read afterwards,
    // so the clients share them without a lock.
    const std::string all = Expected([](ButtonsPrinter& p, std::ostream& os) { p.LogAll(os); });
    const std::string pressed = Expected([](ButtonsPrinter& p, std::ostream& os) { p.LogAll(os, "pressed=1"); });
    const std::string inputs = Expected([](ButtonsPrinter& p, std::ostream& os) { p.LogInputs(os); });
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    // Six clients send 15 requests each, 90 in all. c is captured by value because the loop
    // changes it while earlier threads are still running.
    for (int c = 0; c < 6; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 15; ++i) {
                // The offset c makes clients ask for different documents at the same time: client
                // 0 begins with all buttons, client 1 with the pressed ones, client 2 with the
                // inputs. Over 15 rounds each client requests each document five times.
                switch ((c + i) % 3) {
                case 0:
                    // The comparison yields 0 or 1, so wrong counts the bodies that differ.
                    wrong += s.GetAnswer("/controller/buttons").body != all;
                    break;
                case 1:
                    wrong += s.GetAnswer("/controller/buttons?pressed=1").body != pressed;
                    break;
                default:
                    wrong += s.GetAnswer("/controller/keys").body != inputs;
                    break;
                }
            }
        });
    // The threads use locals by reference, and the count is final only after the last one has been
    // joined.
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(0, wrong.load());
}
