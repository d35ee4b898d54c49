// The LED routes on a loopback server over modules of the fake bus, byte for byte, and the LEDs printer's documents.
#include "Oru/DevireController/TestDriver/Operations/LedsQuery.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"
#include "support/RecordingModule.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/LedsPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::ColorRgb;
using Features::ILedsFeature;
using Features::SystemColor;
using Features::SystemPalette;
using Oru::Testing::HttpAnswer;

// The list without modules. There is no blank line between the brackets, because the line feeds in
// the longer documents come from the modules, one for each, even when a module lists nothing.
const std::string NoLeds = "{\n\"_type\": \"leds\",\n\"items\": [\n]\n}";

// Reads the shared palette on each call, so the value fits the intensity set at that moment.
ColorRgb Palette(SystemColor color)
{
    return SystemPalette::GetInstance()[color];
}

// An empty blink leaves the "blink" line out, as the printer does when both colours are equal. The
// text ends at the brace, without a line feed, so that Joined can place the separators.
std::string Item(const std::string& id, const std::string& color, const std::string& blink = "")
{
    return "{\n\"id\": \"" + id + "\",\n\"color\": \"" + color + "\"" +
           (blink.empty() ? "" : ",\n\"blink\": \"" + blink + "\"") + "}";
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t k = 0; k < items.size(); ++k)
        text += (k == 0 ? "" : ",\n") + items[k];
    return text;
}

// "Cam1" is pack icon 40.
void PublishCam()
{
    // The position in idToName is the icon id. The loop fills 0 to 39 with the default names so
    // that "Cam1" lands at 40, the id that nameToId gives for it.
    auto tables = std::make_shared<IconNameTables>();
    for (unsigned id = 0; id < 40; ++id)
        tables->idToName.emplace_back(Features::IconHelper::GetString(id));
    tables->idToName.emplace_back("Cam1");
    tables->nameToId = {{"Cam1", 40}};
    SetIconNameTables(std::move(tables));
}

// The members form a chain: the query uses the LEDs printer, which uses Modules and the LED
// printer. The panel starts empty, and a test that needs modules calls AddModules first.
class LedsQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override { query.AddRoutes(*s.server, "/controller"); }

    // A wide module whose LED 0 is red, LED 1 blinks red and off, LED 2 shows
    // a colour of no palette entry; a jog module and a special-keys module all off.
    void AddModules()
    {
        // The order of these calls is the order of the modules in the documents, and AllLeds
        // relies on it.
        wide = panel.Add(ModuleType::A_10Buttons);
        jog = panel.Add(ModuleType::D_Jog);
        special = panel.Add(ModuleType::E_10Buttons);
        ILedsFeature& leds = wide->Get<ILedsFeature>();
        leds.Set(0, Palette(SystemColor::Red), Palette(SystemColor::Red));
        leds.Set(1, Palette(SystemColor::Red), Palette(SystemColor::Black));
        leds.Set(2, ColorRgb{1, 2, 0xAB}, ColorRgb{1, 2, 0xAB});
    }

    // The expected items of a module whose LEDs are all off, which is the state of a module just
    // added.
    static std::vector<std::string> Items(const Module& module)
    {
        const ILedsFeature& leds = module.Get<ILedsFeature>();
        std::vector<std::string> items;
        for (int k = 0; k < leds.GetCount(); ++k)
            items.push_back(Item(GetKeyName(leds, k), "Off"));
        return items;
    }

    // Starts from the all-off items and replaces the three LEDs that AddModules sets. LED 1 reads
    // "Red" with blink "Off", since Black is printed as Off, and the value 1, 2, 0xAB reads
    // "#0102AB". Needs AddModules to have run, because wide is null before.
    std::vector<std::string> WideItems() const
    {
        std::vector<std::string> items = Items(*wide);
        const std::string key0 = GetKeyName(wide->Get<ILedsFeature>(), 0);
        const std::string key1 = GetKeyName(wide->Get<ILedsFeature>(), 1);
        const std::string key2 = GetKeyName(wide->Get<ILedsFeature>(), 2);
        items[0] = Item(key0, "Red");
        items[1] = Item(key1, "Red", "Off");
        items[2] = Item(key2, "#0102AB");
        return items;
    }

    // Every module's items, each module's closed by a line feed, in one list.
    std::string AllLeds() const
    {
        // Each module closes its items with a line feed before the comma is written, so between
        // two modules the comma stands on a line of its own.
        return "{\n\"_type\": \"leds\",\n\"items\": [\n" + Joined(WideItems()) + "\n,\n" + Joined(Items(*jog)) +
               "\n,\n" + Joined(Items(*special)) + "\n]\n}";
    }

    // A document for one module differs from the full list: it has a "name" line, a blank line
    // before the closing bracket and a line feed after the last brace.
    std::string WideLeds() const
    {
        return "{\n\"name\": \"F5-2x5\",\n\"_type\": \"leds\",\n\"items\": [\n" + Joined(WideItems()) + "\n\n]\n}\n";
    }

    HttpAnswer Get(const std::string& route) const { return s.GetAnswer("/controller" + route); }
    std::string Body(const std::string& route) const { return Get(route).body; }

    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    LedPrinter ledPrinter;
    // Refers to the two members above it, and the query below refers to this one, so the
    // declaration order has to stay.
    LedsPrinter printer{modules, ledPrinter};
    LedsQuery query{nullptr, s.factory, printer};
    // These three stay null until AddModules runs.
    std::shared_ptr<Module> wide;
    std::shared_ptr<Module> jog;
    std::shared_ptr<Module> special;
};

TEST_F(LedsQueryTest, NoModules)
{
    const HttpAnswer answer = Get("/leds");
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("application/json", Oru::Testing::ContentType(answer));
    EXPECT_EQ(NoLeds, answer.body);
    // A filter on a list without modules changes nothing.
    EXPECT_EQ(NoLeds, Body("/leds?Red"));
    // Custom is refused only once an LED is tested.
    EXPECT_EQ(NoLeds, Body("/leds?user"));
}

// The query's pieces in either order; the last colour and the last module
// win; a trailing '+' adds nothing, an inner empty piece names all modules.
TEST_F(LedsQueryTest, Queries)
{
    // The expected bodies below are built from the wide module's items, so the modules must exist
    // first.
    AddModules();
    // Only LED 0 matches Red; LED 1 blinks and is not listed under its colour. The three line
    // feeds are one for each module, and modules without a match add no comma.
    const std::string redOnly =
        "{\n\"_type\": \"leds\",\n\"items\": [\n" + WideItems()[0] + "\n\n\n]\n}";
    const std::string wideRed =
        "{\n\"name\": \"F5-2x5\",\n\"_type\": \"leds\",\n\"items\": [\n" + WideItems()[0] + "\n\n]\n}\n";
    // The blinking filter takes LED 1 alone, the one LED whose two colours differ.
    const std::string blinking =
        "{\n\"name\": \"F5-2x5\",\n\"_type\": \"leds\",\n\"items\": [\n" + WideItems()[1] + "\n\n]\n}\n";
    // No LED is blue, so only the line feeds of the three modules remain.
    const std::string noBlue = "{\n\"_type\": \"leds\",\n\"items\": [\n\n\n\n]\n}";
    // "?F5-2x5++" gives the module name and then an empty piece; the last '+' adds nothing. The
    // empty piece comes later than the name and so selects all modules again. With a single '+'
    // there is no such piece and the module stays selected.
    const struct
    {
        const char* query;
        std::string body;
    } cases[] = {
        {"", AllLeds()},
        {"?", AllLeds()},
        {"??", AllLeds()},
        {"?Red", redOnly},
        {"?r", redOnly},
        {"?2", redOnly},
        {"?RED", redOnly},
        {"?b", noBlue},
        {"?Blue+Red", redOnly},
        {"?F5-2x5", WideLeds()},
        {"?F5-2x5+", WideLeds()},
        {"?F5-2x5++", AllLeds()},
        {"?Jog+F5-2x5", WideLeds()},
        {"?F5-2x5+Red", wideRed},
        {"?Red+F5-2x5", wideRed},
        {"?blink+F5-2x5", blinking},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(std::string("/leds") + c.query);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.query;
        EXPECT_EQ(c.body, answer.body) << c.query;
    }
}

// The filter stays in the LED printer until the next query clears it.
TEST_F(LedsQueryTest, FilterStaysUntilTheNextQuery)
{
    AddModules();
    Body("/leds?r");
    // Both printers report the filter, since the LEDs printer passes it on to the LED printer it
    // was given.
    EXPECT_EQ(SystemColor::Red, printer.Filter());
    EXPECT_EQ(SystemColor::Red, ledPrinter.Filter());
    std::ostringstream all;
    // Without a query the call clears nothing, so the list is still limited to steady red.
    printer.LogAll(all);
    EXPECT_EQ("{\n\"_type\": \"leds\",\n\"items\": [\n" + WideItems()[0] + "\n\n\n]\n}", all.str());
    // A query that names no colour resets the filter to Unknown, which lists every LED.
    Body("/leds?F5-2x5");
    EXPECT_EQ(SystemColor::Unknown, printer.Filter());
    // Also a query that then fails leaves its filter.
    EXPECT_EQ("HTTP/1.1 400 Bad Request", Get("/leds?g+Nope").statusLine);
    // The colour piece was applied before the module lookup failed on "Nope".
    EXPECT_EQ(SystemColor::Green, printer.Filter());
}

TEST_F(LedsQueryTest, RefusedQueries)
{
    AddModules();
    // The query is taken undecoded here: "F5%2D2x5" is looked up as written, and the message shows
    // the escape. "/led" without a query looks for an empty key name, hence the message that ends
    // in a space. "user" fails only because there are LEDs to test.
    const struct
    {
        const char* route;
        const char* message;
    } cases[] = {
        {"/leds?Nope", "PreCondition found != nullptr -> Module not found Nope"},
        {"/leds?user", "PreCondition color < SystemColor::Any"},
        {"/leds?F5%2D2x5", "PreCondition found != nullptr -> Module not found F5%2D2x5"},
        {"/led?Nope", "PreCondition found -> Button not found Nope"},
        {"/led", "PreCondition found -> Button not found "},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.route;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.route;
    }
}

// A key name and an icon shown on a key name the same LED; no filter applies.
TEST_F(LedsQueryTest, OneLed)
{
    AddModules();
    PublishCam();
    // Shows icon 40 on key 6, so that "Cam1" leads to that key. Green on its LED tells it apart
    // from the others.
    wide->Get<Features::IconButtonsFeature>().SetBottomIcon(6, 40, 40);
    wide->Get<ILedsFeature>().Set(6, Palette(SystemColor::Green), Palette(SystemColor::Green));
    const std::string key1 = GetKeyName(wide->Get<ILedsFeature>(), 1);
    const std::string key6 = GetKeyName(wide->Get<ILedsFeature>(), 6);
    // Leaves a filter that neither of the two LEDs matches. Both are still printed below, which
    // shows that the route for one LED ignores it.
    Body("/leds?Blue");
    EXPECT_EQ("{\"_type\": \"led\",\n\"id\": \"" + key1 + "\",\n\"color\": \"Red\",\n\"blink\": \"Off\"}",
              Body("/led?" + key1));
    EXPECT_EQ("{\"_type\": \"led\",\n\"id\": \"" + key6 + "\",\n\"color\": \"Green\"}", Body("/led?Cam1"));
    EXPECT_EQ("application/json", Oru::Testing::ContentType(Get("/led?Cam1")));
}

// Documents printed at the same time, with different filters, never share a counter or a filter.
TEST_F(LedsQueryTest, ConcurrentDocumentsKeepTheirOwnState)
{
    AddModules();
    // The expected texts are made before the threads start, so the threads only read them.
    const std::string all = AllLeds();
    const std::string red = Body("/leds?Red");
    const std::string wideDocument = WideLeds();
    std::vector<std::thread> clients;
    // Each client counts in its own element and the vector keeps its size, so the threads need no
    // lock.
    std::vector<int> wrong(4, 0);
    for (int c = 0; c < 4; ++c) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before the test ends.
        clients.emplace_back([&, c] {
            for (int k = 0; k < 10; ++k) {
                // A mismatch adds 1, so a client that gets every answer right ends at 0 after its
                // 30 requests.
                wrong[c] += Body("/leds") != all;
                wrong[c] += Body("/leds?Red") != red;
                wrong[c] += Body("/leds?F5-2x5") != wideDocument;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

TEST_F(LedsQueryTest, RemoveTakesEveryMethodOfBothUris)
{
    // A PATCH on the same uri that the query did not add; Remove has to take it off together with
    // the query's own GET.
    s.server->AddPatchHandler("/controller/leds", [this](Communication::IConnection& c) {
        return s.factory.CreateSuccess(c, std::string_view("OK"), "text/plain");
    });
    query.Remove(*s.server, "/controller");
    EXPECT_FALSE(s.server->HasUri("/controller/leds"));
    EXPECT_FALSE(s.server->HasUri("/controller/led"));
}

// An LED printer of another kind is used itself, one document at a time.
class MarkingPrinter : public LedPrinter
{
public:
    // Writes a line ahead of the normal attributes, so an item with "mark" can only have been
    // written by this object and not by a plain LED printer.
    std::ostream& LogAttributes(std::ostream& os, const Features::ILedsFeature& leds, int index) override
    {
        os << "\"mark\": 1,\n";
        return LedPrinter::LogAttributes(os, leds, index);
    }
};

TEST(LedsPrinterTest, PrinterOfAnotherKindWritesTheDocuments)
{
    Oru::Testing::FakePanel panel;
    const auto jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    MarkingPrinter marking;
    LedsPrinter printer{modules, marking};
    std::ostringstream os;
    // The jog LED is off, so the red filter lists nothing and only the line feeds are left. The
    // filter ends up in the marking printer itself, as the next check shows.
    printer.LogAll(os, "r+Jog");
    EXPECT_EQ("{\n\"name\": \"Jog\",\n\"_type\": \"leds\",\n\"items\": [\n\n\n]\n}\n", os.str());
    EXPECT_EQ(SystemColor::Red, marking.Filter());
    // Clearing through the LEDs printer clears the marking printer too. The LED that is off is now
    // listed, with the mark before its id.
    printer.ClearFilter();
    EXPECT_EQ("{\n\"name\": \"Jog\",\n\"_type\": \"leds\",\n\"items\": [\n{\n\"mark\": 1,\n\"id\": \"" +
                  GetKeyName(jog->Get<ILedsFeature>(), 0) + "\",\n\"color\": \"Off\"}\n\n]\n}\n",
              printer.ToString(*jog));
}

TEST(LedsPrinterTest, ModuleWithoutLedsIsRefused)
{
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    LedPrinter ledPrinter;
    LedsPrinter printer{modules, ledPrinter};
    ButtonsUpdatedCallback updated = [](const Module&) {};
    // The module is never added to the panel. ToString takes it directly, so the refusal comes
    // from the missing feature and not from a name lookup.
    const auto bare = Oru::Testing::RecordingModule::Create(ModuleType::A_10Buttons, updated,
                                                            [](Oru::Testing::RecordingModule&) {});
    bare->AddFeatures(nullptr, nullptr);
    EXPECT_EQ("Missing Feature ILedsFeature in this Module " + bare->GetName(),
              Oru::Testing::WhatOf<DevireControllerException>([&] { printer.ToString(*bare); }, "none"));
}

} // namespace
