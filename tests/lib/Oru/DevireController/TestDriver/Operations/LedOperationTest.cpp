// The LED routes: the argument rules of a query as a table over the fake bus's modules, the function keys, the intensity and the routes on a loopback server.
#include "Oru/DevireController/TestDriver/Operations/LedOperation.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/LedPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/Wy/Core/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::ColorRgb;
using Features::ILedsFeature;
using Features::SystemColor;
using Features::SystemPalette;
using Oru::Testing::HttpAnswer;
using Oru::Testing::WhatOf;

// The colour every LED has before a case: no colour of the palette.
constexpr ColorRgb Untouched{1, 2, 3};

// Prints through the feature's own palette, so a palette value comes out as its name and any other
// value as hexadecimal digits: an LED still at Untouched would read "#010203".
std::string Name(const ILedsFeature& leds, ColorRgb rgb)
{
    std::ostringstream os;
    Print(os, leds.GetPalette(), rgb);
    return os.str();
}

// The LEDs that differ from Untouched, module by module in list order:
// "<module>: all <colour>/<alternate>" when every LED of the module changed
// alike, else "<module>: <key> <colour>/<alternate>, ...".
std::string Changes(const Oru::DevireController::Controller& controller)
{
    // One text per module that changed, joined with "; " at the end. Modules without LEDs or
    // without a changed LED leave no trace, so an empty result means that nothing was set.
    std::vector<std::string> modules;
    for (int m = 0; m < controller.GetModuleCount(); ++m) {
        const Module& module = *controller.at(m);
        if (!module.Has<ILedsFeature>())
            continue;
        const auto& leds = module.Get<ILedsFeature>();
        std::vector<std::string> changed;
        std::vector<std::string> colours;
        for (int led = 0; led < leds.GetCount(); ++led) {
            // Both colours must still be Untouched for an LED to be skipped. An LED where only the
            // steady or only the alternate colour was written is reported.
            if (leds.GetColor(led) == Untouched && leds.GetAlternateColor(led) == Untouched)
                continue;
            // colours and changed grow together: the first holds the bare pair for the comparison
            // below, the second the same pair behind its key name.
            colours.push_back(Name(leds, leds.GetColor(led)) + "/" + Name(leds, leds.GetAlternateColor(led)));
            changed.push_back(GetKeyName(leds, led) + " " + colours.back());
        }
        // Below this point colours[0] exists. Without this check a feature with zero LEDs would
        // pass the "all" test, since 0 equals its count, and index an empty vector.
        if (changed.empty())
            continue;
        // Being alike is not enough for the short form. Five green keys of a 15-key module are
        // alike, but 5 is not 15, so they are listed key by key; the single LED of the jog module
        // always gives "all".
        const bool alike = std::all_of(colours.begin(), colours.end(), [&](const auto& c) { return c == colours[0]; });
        std::string text = GetName(module) + ": ";
        if (alike && static_cast<int>(changed.size()) == leds.GetCount()) {
            text += "all " + colours[0];
        } else {
            for (size_t i = 0; i < changed.size(); ++i)
                text += (i == 0 ? "" : ", ") + changed[i];
        }
        modules.push_back(text);
    }
    std::string all;
    for (size_t i = 0; i < modules.size(); ++i)
        all += (i == 0 ? "" : "; ") + modules[i];
    return all;
}

// The expected text when every LED of the fixture's three modules got the same pair. The order is
// that in which the fixture adds the modules, because Changes walks the controller's list.
std::string AllModules(const std::string& colours)
{
    return "F5-2x5: all " + colours + "; F5-W7: all " + colours + "; Jog: all " + colours;
}

// A 15-key module (F1 to F5, F to J, A to E), a 12-key module (F6 to F10,
// W1 to W7) and a jog-dial module with one LED.
class LedOperationTest : public ::testing::Test
{
protected:
    // Changes compares with Untouched and not with the state before the call, so this has to run
    // before each operation under test. Otherwise LEDs set by an earlier case would be reported
    // again.
    void Untouch()
    {
        for (int m = 0; m < panel.controller.GetModuleCount(); ++m) {
            if (panel.controller.at(m)->Has<ILedsFeature>())
                panel.controller.at(m)->Get<ILedsFeature>().SetAll(Untouched, Untouched);
        }
    }

    // The changes a query makes, or the message of what it throws.
    std::string Apply(const std::string& query)
    {
        // Resetting here makes the cases of a table independent of their order.
        Untouch();
        try {
            operation.Set(query);
        } catch (const std::exception& e) {
            // The prefix separates a message from a list of changes. LEDs set before the exception
            // are not reported on this path.
            return std::string("error: ") + e.what();
        }
        return Changes(panel.controller);
    }

    // The order of these members matters, since they are initialised from top to bottom: the panel
    // must exist before modules are added to it and before Modules refers to its controller, and
    // the operation takes the factory and Modules declared above it. The order of the three Add
    // calls is also the module order in Changes.
    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> keys = panel.Add(ModuleType::A_10Buttons);
    std::shared_ptr<Module> wide = panel.Add(ModuleType::B_7Buttons);
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    Oru::DevireController::Communication::ResponseFactory factory;
    LedOperation operation{nullptr, factory, modules};
};

} // namespace

// How a query becomes a target, a colour and a blink colour. An expected
// text that starts with "error: " is matched as a part of the message.
TEST_F(LedOperationTest, ArgumentRules)
{
    struct Case
    {
        const char* name;
        const char* query;
        std::string expected;
    };
    // F-Keys spans two modules. It covers 5 of 15 LEDs on the first and 5 of 12 on the second, so
    // Changes lists the keys on both instead of writing "all".
    const std::string fKeys = "F5-2x5: F1 Green/Green, F2 Green/Green, F3 Green/Green, F4 Green/Green, F5 Green/Green; "
                              "F5-W7: F6 Green/Green, F7 Green/Green, F8 Green/Green, F9 Green/Green, F10 Green/Green";
    // A query is cut at one kind of separator only. "F1 Red,Blue" is cut at the space, which
    // leaves "Red,Blue" as an invalid colour, while "F1+Red,Blue" is cut at the comma and fails on
    // "F1+Red". A first argument that is no module or button is read as the colour, hence the
    // error for "f-keys". A lone argument that does name a target is used twice: "G" selects key G
    // and, as an alias, the colour Green, whereas "F1" selects a key and then fails as a colour.
    const Case cases[] = {
        {"empty query is steady white everywhere", "", AllModules("White/White")},
        {"a lone colour is every module's", "Red", AllModules("Red/Red")},
        {"a digit names a colour", "2", AllModules("Red/Red")},
        {"names in any letter case", "gReEn", AllModules("Green/Green")},
        {"empty target is every module", ",Red", AllModules("Red/Red")},
        {"a blink colour", "Red,Blue", AllModules("Red/Blue")},
        {"blink blinks with off", "Red,blink", AllModules("Red/Off")},
        {"anything starting with blink", "Red,blinking", AllModules("Red/Off")},
        {"the blink prefix is lower case", "Red,Blink", "error: PreCondition color < SystemColor::Any"},
        {"a blink text that is no colour", "Red,nope", "error: SystemColor cannot parse nope"},
        {"a colour above the palette", "any", "error: PreCondition color < SystemColor::Any"},
        {"a module target", "F5-W7,Red", "F5-W7: all Red/Red"},
        {"a button target", "F1,Red,Blue", "F5-2x5: F1 Red/Blue"},
        {"a lone module name is also the colour", "F5-W7", "error: Invalid color F5-W7"},
        {"a lone key name is also the colour", "F1", "error: Invalid color F1"},
        {"a key named like an alias takes that colour", "G", "F5-2x5: G Green/Green"},
        {"space separates", "F1 Red", "F5-2x5: F1 Red/Red"},
        {"plus separates", "F1+Red", "F5-2x5: F1 Red/Red"},
        {"equals separates", "F1=Red", "F5-2x5: F1 Red/Red"},
        {"colon separates", "F1:Red", "F5-2x5: F1 Red/Red"},
        {"space before comma", "F1 Red,Blue", "error: Invalid color Red,Blue"},
        {"comma before plus", "F1+Red,Blue", "error: Invalid color F1+Red"},
        {"equals before colon", "F1=Red:Blue", "error: Invalid color Red:Blue"},
        {"a trailing separator adds nothing", "F1,Red,", "F5-2x5: F1 Red/Red"},
        {"further arguments are ignored", "F1,Red,Blue,Green", "F5-2x5: F1 Red/Blue"},
        {"six hexadecimal digits", "FF8000", AllModules("#FF8000/#FF8000")},
        {"hexadecimal in lower case, blinking", "ff8000,blink", AllModules("#FF8000/Off")},
        {"a hexadecimal blink colour", "F1,FF8000,123abc", "F5-2x5: F1 #FF8000/#123ABC"},
        {"a hexadecimal colour blinks only with one", "FF8000,Red", "error: Invalid color Red"},
        {"not six digits", "FF80", "error: Invalid color FF80"},
        {"the function keys in order", "F-Keys,Green", fKeys},
        {"F-Keys is case-sensitive", "f-keys,Green", "error: Invalid color f-keys"},
    };
    for (const Case& c : cases) {
        const std::string result = Apply(c.query);
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // substr(7) below drops the seven characters of "error: " and leaves the message part to
        // look for.
        if (c.expected.rfind("error: ", 0) == 0)
            EXPECT_THAT(result, ::testing::HasSubstr(c.expected.substr(7))) << c.name;
        else
            EXPECT_EQ(c.expected, result) << c.name;
    }
}

// The operations behind the query can be called with any target.
TEST_F(LedOperationTest, DirectCalls)
{
    using PreCondition = Oru::Wy::Core::Exception::PreCondition;
    // An empty argument list is refused, unlike the empty query string in the table above, which
    // turns every LED white.
    EXPECT_EQ("PreCondition count Specify arguments ?[ModuleName,]color[,blinkColor]",
              WhatOf<PreCondition>([&] { operation.Set(std::vector<std::string_view>{}); }, "none"));
    // Set with separate arguments does not fall back to reading an unknown target as a colour, as
    // a query does, so the lookup itself fails. The overload for palette colours and the one for
    // plain values give the same message.
    EXPECT_EQ("PreCondition key Unknown module or button Nope",
              WhatOf<PreCondition>([&] { operation.Set("Nope", SystemColor::Red, SystemColor::Red); }, "none"));
    EXPECT_EQ("PreCondition key Unknown module or button Nope",
              WhatOf<PreCondition>([&] { operation.Set("Nope", ColorRgb{1, 1, 1}, ColorRgb{1, 1, 1}); }, "none"));
    // All three kinds of target count: the F-Keys group, a module name and a key name. A colour
    // name does not.
    EXPECT_TRUE(operation.IsButtonOrModule("F-Keys"));
    EXPECT_TRUE(operation.IsButtonOrModule("Jog"));
    EXPECT_TRUE(operation.IsButtonOrModule("W7"));
    EXPECT_FALSE(operation.IsButtonOrModule("Red"));
    // The table's cases ran on another fixture object; the reset is needed here because new LEDs
    // do not start at Untouched, and Changes would then list them beside W7.
    Untouch();
    operation.Set("W7", SystemColor::Pink, SystemColor::Black);
    EXPECT_EQ("F5-W7: W7 Pink/Off", Changes(panel.controller));
}

// Without the module of F6 to F10 the keys before the missing one are set.
TEST(LedOperationFunctionKeysTest, MissingKeyFailsAfterTheKeysBefore)
{
    // This test has its own panel because the fixture always adds the module with F6 to F10.
    Oru::Testing::FakePanel panel;
    const auto keys = panel.Add(ModuleType::A_10Buttons);
    keys->Get<ILedsFeature>().SetAll(Untouched, Untouched);
    Modules modules(panel.controller);
    Oru::DevireController::Communication::ResponseFactory factory;
    LedOperation operation(nullptr, factory, modules);
    // F-Keys is accepted as a target although the panel has only half of its keys. The failure
    // comes when the lookup reaches F6, and only the end of the message is compared.
    EXPECT_THAT(WhatOf<std::exception>([&] { operation.Set("F-Keys,Green"); }, "none"),
                ::testing::EndsWith("Button not found F6"));
    // Nothing is rolled back: F1 to F5 keep the new colour after the exception. A caller that sees
    // the error can't assume the panel is unchanged.
    EXPECT_EQ("F5-2x5: F1 Green/Green, F2 Green/Green, F3 Green/Green, F4 Green/Green, F5 Green/Green",
              Changes(panel.controller));
}

// Colours named after an intensity change take that intensity's values.
TEST_F(LedOperationTest, IntensityChangesTheNamedColours)
{
    // GetInstance returns the one palette that the operation changes too, so the new intensity can
    // be read back here.
    auto& palette = SystemPalette::GetInstance();
    operation.SetIntensity("2");
    EXPECT_EQ(2, palette.GetIntensity());
    operation.Set("F1,Red");
    // The expected value is read after the change, so it is the red of intensity 2. LED 0 is F1.
    EXPECT_EQ(palette[SystemColor::Red], keys->Get<ILedsFeature>().GetColor(0));
    using PreCondition = Oru::Wy::Core::Exception::PreCondition;
    // A number out of range, a text that is no number and an empty text all fail the same way, and
    // the check at the end shows that the intensity stays at 2.
    EXPECT_THROW(operation.SetIntensity("4"), PreCondition);
    EXPECT_THROW(operation.SetIntensity("x"), PreCondition);
    EXPECT_THROW(operation.SetIntensity(""), PreCondition);
    EXPECT_EQ(2, palette.GetIntensity());
}

namespace {

// Drives the same operation through HTTP requests to the shared test server. There is only the
// 15-key module here, so LED indexes refer to F1 to F5, F to J and A to E.
class LedOperationRoutesTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override { operation.AddRoutes(*s.server, "/controller"); }

    // Puts the "/controller" prefix of SetUp in front and sends the uri as written, so percent
    // escapes reach the server undecoded.
    HttpAnswer Patch(const std::string& uri) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), "PATCH", "/controller" + uri));
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> keys = panel.Add(ModuleType::A_10Buttons);
    Modules modules{panel.controller};
    // Uses the server's factory and logger, where the tests without a server pass no logger and a
    // factory of their own.
    LedOperation operation{&s.logger, s.factory, modules};
};

} // namespace

TEST_F(LedOperationRoutesTest, PatchLeds)
{
    auto& leds = keys->Get<ILedsFeature>();
    const auto& palette = leds.GetPalette();
    // No query acts like the empty one, steady white on every module. LED 14 is the last of the
    // 15, so checking it shows that the whole module was reached.
    const HttpAnswer all = Patch("/leds");
    EXPECT_EQ("HTTP/1.1 200 OK", all.statusLine);
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(all));
    EXPECT_EQ("OK", all.body);
    EXPECT_EQ(palette[SystemColor::White], leds.GetColor(14));
    // The query is URL-decoded: %2C is the separating comma.
    EXPECT_EQ("OK", Patch("/led?F2%2CRed%2Cblink").body);
    // LED 1 is F2. Its alternate colour is Black because "blink" means blinking with off.
    EXPECT_EQ(palette[SystemColor::Red], leds.GetColor(1));
    EXPECT_EQ(palette[SystemColor::Black], leds.GetAlternateColor(1));
    // An exception from the operation becomes a 400 answer that carries its message.
    const HttpAnswer bad = Patch("/led?F2,Red,nope");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", bad.statusLine);
    EXPECT_EQ("SystemColor cannot parse nope", Oru::Testing::ErrorMessage(bad));
}

TEST_F(LedOperationRoutesTest, Intensity)
{
    const HttpAnswer initial = s.GetAnswer("/controller/led/intensity");
    EXPECT_EQ("application/json", Oru::Testing::ContentType(initial));
    EXPECT_EQ("{\"_type\": \"ledIntensity\",\n\"value\": 0\n}", initial.body);
    EXPECT_EQ("OK", Patch("/led/intensity?2").body);
    EXPECT_EQ("{\"_type\": \"ledIntensity\",\n\"value\": 2\n}", s.GetAnswer("/controller/led/intensity").body);
    // "4" is parsed and then fails the range check, so its whole message is known. The cast to
    // unsigned in that check would refuse negative values as well. For the other two only the kind
    // of failure is compared; the last has no query at all.
    const std::pair<const char*, const char*> refused[] = {
        {"?4", "PreCondition static_cast<uint32_t>(value) < sizeof(_palettes) / sizeof(_palettes[0])"},
        {"?x", "PreCondition"},
        {"", "PreCondition"},
    };
    for (const auto& [query, message] : refused) {
        const HttpAnswer answer = Patch(std::string("/led/intensity") + query);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << query;
        EXPECT_THAT(Oru::Testing::ErrorMessage(answer), ::testing::StartsWith(message)) << query;
    }
    // None of the refused requests changed the value set before them.
    EXPECT_EQ(2, SystemPalette::GetInstance().GetIntensity());
}

// Remove takes every method off the three uris, also a GET that another
// group composed on one of them.
TEST_F(LedOperationRoutesTest, RemoveWithdrawsTheRoutes)
{
    // Adds a GET to the uri on which the operation already has its PATCH. The request below shows
    // that it answers before the removal.
    s.server->AddGetHandler("/controller/led", [this](Communication::IConnection& c) {
        return s.factory.CreateSuccess(c, "list", "text/plain");
    });
    EXPECT_EQ("list", s.GetAnswer("/controller/led").body);
    operation.Remove(*s.server, "/controller");
    // HasUri is false only when no method is left, so one check per uri covers the PATCH routes
    // and the added GET.
    for (const char* uri : {"/controller/leds", "/controller/led", "/controller/led/intensity"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
}
