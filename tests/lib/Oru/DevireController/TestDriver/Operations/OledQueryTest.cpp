// The OLED documents on a loopback server over modules of the fake bus, byte for byte, with and without OLED modules.
#include "Oru/DevireController/TestDriver/Operations/OledQuery.h"

#include "support/FakePanel.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::OledFeature;
using Oru::Testing::HttpAnswer;
using ::testing::HasSubstr;

// The two empty documents differ in layout, and the comparisons are exact: the oleds one has no
// space after "items": and ends in a newline, while the icons one has the space and no final
// newline. The blank line is where the items would stand.
const std::string NoOleds = "{\n\"_type\": \"oleds\",\n\"items\":[\n\n]\n}\n";
const std::string NoIcons = "{\n\"_type\": \"icons\",\n\"items\": [\n\n]\n}";

// The name is put in as it stands, so a caller must pass it already escaped for JSON: a quote has
// to arrive as a backslash and a quote.
std::string Icon(int id, const std::string& jsonName)
{
    return "{\n\"iconIndex\": " + std::to_string(id) + ",\n\"iconName\": \"" + jsonName + "\"\n}";
}

// The icons array: the given items first, then empty slots up to `slotCount`.
std::string Icons(std::vector<std::string> items, size_t slotCount)
{
    // Padding never cuts: a list that is already as long as slotCount or longer keeps its length.
    while (items.size() < slotCount)
        items.push_back(Icon(0, "empty"));
    std::string text = "\"icons\": [\n";
    // The comma goes in front of an item, except the first, so the last item is followed directly
    // by the closing bracket.
    for (size_t k = 0; k < items.size(); ++k)
        text += (k == 0 ? "" : ",\n") + items[k];
    return text + "\n]";
}

// Ids 2 and 4 carry names of their own, one with a quote that must be escaped.
void PublishNames()
{
    // The position in the list is the icon id, so the five names cover ids 0 to 4. The printing
    // functions take no table argument and find the names that were set here, so the tables are
    // state shared beyond one fixture.
    auto tables = std::make_shared<IconNameTables>();
    tables->idToName = {"empty", "empty_Selected", "Play", "Play_Selected", "Say \"hi\""};
    SetIconNameTables(std::move(tables));
}

// The members are built in the order they are declared: modules needs the panel's controller, and
// query needs modules. Destruction runs the other way, so moving a member up would hand out
// something not yet built.
class OledQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        // The names are set before the routes exist, so no request of this test can meet names
        // left by another one.
        PublishNames();
        query.AddRoutes(*s.server, "/controller");
    }

    HttpAnswer Get(const std::string& route) const { return s.GetAnswer("/controller" + route); }
    // The status is dropped here; a refused request still shows up, as a body that differs from
    // the expected document.
    std::string Body(const std::string& route) const { return Get(route).body; }

    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    OledQuery query{nullptr, s.factory, modules};
};

// Without a query, the singular route answers the same list as the plural one, even when that list
// is empty.
TEST_F(OledQueryTest, NoModules)
{
    const HttpAnswer oleds = Get("/oleds");
    EXPECT_EQ("HTTP/1.1 200 OK", oleds.statusLine);
    EXPECT_EQ("application/json", Oru::Testing::ContentType(oleds));
    EXPECT_EQ(NoOleds, oleds.body);
    EXPECT_EQ(NoOleds, Body("/oled"));
    EXPECT_EQ(NoIcons, Body("/oled/icons"));
}

// Modules without an OLED are skipped; the lists separate their items.
TEST_F(OledQueryTest, DocumentsOfEveryOled)
{
    // Modules are added after the routes, and the documents must still show them, so the list is
    // taken per request. The pointer from Add is dropped at once; the reference relies on the
    // panel holding the module.
    OledFeature& narrow = panel.Add(ModuleType::B_7Buttons)->Get<OledFeature>();
    panel.Add(ModuleType::D_Jog);
    OledFeature& lever = panel.Add(ModuleType::C_TBar)->Get<OledFeature>();
    // Both ids of a slot are equal, so this test does not tell which of the two the document
    // prints.
    narrow.SetIcon(0, 2, 2);
    narrow.SetIcon(1, 4, 4);
    // Id 300 lies past the five names: the document must keep the number and print "Undefined"
    // rather than refuse the request.
    narrow.SetIcon(2, 300, 300);
    narrow.ShowFullscreen(3);
    narrow.SetContrast(40);
    lever.SetProgress(77);

    // Three given icons plus 11 empty ones fill the 14 slots here; the lever has 20, all empty. In
    // the text that is sent, each quote of the name carries one backslash.
    const std::string narrowIcons = Icons({Icon(2, "Play"), Icon(4, "Say \\\"hi\\\""), Icon(300, "Undefined")}, 14);
    const std::string leverIcons = Icons({}, 20);
    // The optional member follows what was set: "screen" after ShowFullscreen(3) here, "bar" after
    // SetProgress(77) on the lever, whose contrast was left at 128.
    const std::string narrowOled =
        "{\n\"_type\": \"oled\",\n\"module\": \"F5-W7\",\n\"contrast\": 40,\n\"screen\": 3,\n" + narrowIcons + "\n}";
    const std::string leverOled =
        "{\n\"_type\": \"oled\",\n\"module\": \"Lever\",\n\"contrast\": 128,\n\"bar\": 77,\n" + leverIcons + "\n}";

    // The jog was added between the two OLED modules, so it must leave neither an item nor a
    // second comma.
    EXPECT_EQ("{\n\"_type\": \"oleds\",\n\"items\":[\n" + narrowOled + ",\n" + leverOled + "\n]\n}\n", Body("/oleds"));
    EXPECT_EQ(Body("/oleds"), Body("/oled"));
    EXPECT_EQ(narrowOled, Body("/oled?F5-W7"));
    // Lower-case "lever" finds the module, and so does "TBar" below; the document prints "Lever"
    // for both.
    EXPECT_EQ(leverOled, Body("/oled?lever"));
    // In this list an item ends with a newline of its own, so the comma stands on a separate line
    // and a blank line precedes the closing bracket, also when there is a single item.
    EXPECT_EQ("{\n\"_type\": \"icons\",\n\"items\": [\n{\n\"module\": \"F5-W7\",\n" + narrowIcons +
                  "\n}\n,\n{\n\"module\": \"Lever\",\n" + leverIcons + "\n}\n\n]\n}",
              Body("/oled/icons"));
    EXPECT_EQ("{\n\"_type\": \"icons\",\n\"items\": [\n{\n\"module\": \"Lever\",\n" + leverIcons + "\n}\n\n]\n}",
              Body("/oled/icons?TBar"));
}

TEST_F(OledQueryTest, TwentySlotOledIsTheWideKind)
{
    panel.Add(ModuleType::A_10Buttons);
    // "icons" must follow the contrast directly: with no screen or progress set, neither "screen"
    // nor "bar" is printed.
    EXPECT_THAT(Body("/oled?F5-2x5"), HasSubstr("\"module\": \"F5-2x5\",\n\"contrast\": 128,\n\"icons\""));
}

// The query is taken raw: an escaped name is no module name.
TEST_F(OledQueryTest, RefusedQueries)
{
    // The jog is a module that is found but has no OLED. The second module is there for the
    // escaped name: F5%2DW7 decodes to F5-W7, which would be found if the query were decoded.
    panel.Add(ModuleType::D_Jog);
    panel.Add(ModuleType::B_7Buttons);
    const struct
    {
        const char* route;
        const char* message;
    } cases[] = {
        {"/oled?Nope", "PreCondition found != nullptr -> Module not found Nope"},
        {"/oled/icons?Nope", "PreCondition found != nullptr -> Module not found Nope"},
        {"/oled?F5%2DW7", "PreCondition found != nullptr -> Module not found F5%2DW7"},
        {"/oled?Jog", "Missing Feature OledFeature in this Module D Jog TopLeft extern"},
        {"/oled/icons?Jog", "Missing Feature OledFeature in this Module D Jog TopLeft extern"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.route;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.route;
    }
}

// Documents printed at the same time must each count their own items.
TEST_F(OledQueryTest, ConcurrentDocumentsKeepTheirOwnSeparators)
{
    // Two OLEDs are the least that make a document contain a separator.
    panel.Add(ModuleType::B_7Buttons);
    panel.Add(ModuleType::A_10Buttons);
    // The references are fetched before any thread starts, so they come from requests that did not
    // overlap.
    const std::string oleds = Body("/oleds");
    const std::string icons = Body("/oled/icons");
    std::vector<std::thread> clients;
    // Each client counts in its own element, so the threads need no lock; the vector keeps its
    // size and is read after the joins. A failure shows which client saw how many differing
    // documents.
    std::vector<int> wrong(4, 0);
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            for (int k = 0; k < 15; ++k) {
                wrong[c] += Body("/oleds") != oleds;
                wrong[c] += Body("/oled/icons") != icons;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

TEST_F(OledQueryTest, RemoveTakesTheThreeRoutes)
{
    // The prefix must be the one given to AddRoutes in SetUp, while HasUri is asked for the full
    // path.
    query.Remove(*s.server, "/controller");
    for (const char* uri : {"/controller/oled/icons", "/controller/oleds", "/controller/oled"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
}

TEST(OledQueryPrintTest, IconNamesAndKinds)
{
    PublishNames();
    std::ostringstream icon;
    PrintIcon(icon, 4);
    EXPECT_EQ("{\n\"iconIndex\": 4,\n\"iconName\": \"Say \\\"hi\\\"\"\n}", icon.str());
    std::ostringstream builtIn;
    // Id 7 is past the five published names, so the built-in name of IconHelper is expected. The
    // attributes come without braces, which PrintIcon puts around them.
    PrintIconAttributes(builtIn, 7);
    EXPECT_EQ(std::string("\"iconIndex\": 7,\n\"iconName\": \"") + Features::IconHelper::GetString(7) + "\"\n",
              builtIn.str());
    // Without the second argument's 1, the slot count decides: 14 and 20 have names, 10 gives an
    // empty one. With it, 14 slots are "Lever" instead of "F5-W7".
    EXPECT_EQ("", GetName(OledFeature(10, 0)));
    EXPECT_EQ("F5-W7", GetName(OledFeature(14, 0)));
    EXPECT_EQ("F5-2x5", GetName(OledFeature(20, 0)));
    EXPECT_EQ("Lever", GetName(OledFeature(14, 1)));
}

} // namespace
