// The palette routes on a loopback server: the document, colour changes and their errors, and the LED writes after them.
#include "Oru/DevireController/TestDriver/Operations/PaletteOperation.h"

#include "support/FakeController.h"
#include "support/HexBytes.h"
#include "support/RecordingModule.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/ILedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Tessolan/Features/Leds.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace Oru::DevireController;
using Features::ColorRgb;
using Features::SystemColor;
using Features::SystemPalette;
using Oru::Testing::HttpAnswer;
using Oru::Testing::HttpRequest;
using Oru::Testing::ParseAnswer;

// Six upper-case digits without the "#", which the document adds itself. Comparing this text
// instead of the colour makes a failed check print readable values.
std::string Hex(ColorRgb color)
{
    std::ostringstream os;
    color.LogHexUpper(os);
    return os.str();
}

// The operation is not handed a palette. A change made through its routes is seen in
// SystemPalette::GetInstance(), which is where the tests read it back.
class PaletteOperationTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override { operation.AddRoutes(*s.server, "/controller"); }

    HttpAnswer Patch(const std::string& route) const
    {
        return ParseAnswer(HttpRequest(s.Port(), "PATCH", "/controller" + route));
    }

    // The palette is read anew on each call and the colour returned as a copy, so a value taken
    // before a request does not change with it.
    static ColorRgb Current(SystemColor color) { return SystemPalette::GetInstance()[color]; }

    PaletteOperation operation{nullptr, s.factory};
};

// The document lists the 14 palette colours in order, with the separators
// and the closing "}]}" of the palette's own layout.
TEST_F(PaletteOperationTest, PaletteDocument)
{
    const SystemPalette& palette = SystemPalette::GetInstance();
    std::string expected = "{\n\"_type\": \"palette\",\n\"colors\": [\n";
    // The loop casts the position to SystemColor, so the names must stand in the order of the
    // enumeration, from Black at 0 to NetPlaylist at 13.
    const char* const names[] = {"Black", "White", "Red",  "Green",  "Blue",     "Pink",       "DeepPurple",
                                 "Cyan",  "Teal",  "Lime", "Yellow", "Orange", "Playlist", "NetPlaylist"};
    for (int k = 0; k < 14; ++k)
        expected += std::string(k == 0 ? "" : ",\n") + "{\n\"name\": \"" + names[k] + "\",\n\"rgb\": \"#" +
                    Hex(palette[static_cast<SystemColor>(k)]) + "\"\n}";
    expected += "]}";

    const HttpAnswer answer = s.GetAnswer("/controller/palette");
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("application/json", Oru::Testing::ContentType(answer));
    EXPECT_EQ(expected, answer.body);
    // The expected colours above are read from the palette itself, so they would agree with any
    // value it holds. This fixed beginning ties the first entry to a literal name and colour.
    const std::string start =
        "{\n\"_type\": \"palette\",\n\"colors\": [\n{\n\"name\": \"Black\",\n\"rgb\": \"#000000\"\n},\n";
    EXPECT_EQ(start, answer.body.substr(0, start.size()));
}

// Every separator, any letter case of name and digits, digits and aliases
// as names; both routes do the same.
TEST_F(PaletteOperationTest, ColourQueries)
{
    // The values for Red differ from row to row, so a later request that changed nothing would
    // leave the previous row's colour and fail. "2" is Red's position in the palette, "r" and
    // "off" are aliases, and a trailing separator adds no argument. %20 and %2C show that the
    // query is decoded before it is split.
    const struct
    {
        const char* route;
        SystemColor color;
        ColorRgb rgb;
    } cases[] = {
        {"/color?Red,ff0000", SystemColor::Red, {0xFF, 0x00, 0x00}},
        {"/color?red+FF0010", SystemColor::Red, {0xFF, 0x00, 0x10}},
        {"/color?2%20ff0020", SystemColor::Red, {0xFF, 0x00, 0x20}},
        {"/color?r=ff0030", SystemColor::Red, {0xFF, 0x00, 0x30}},
        {"/color?Red:ff0040", SystemColor::Red, {0xFF, 0x00, 0x40}},
        {"/color?Red,ff0050,", SystemColor::Red, {0xFF, 0x00, 0x50}},
        {"/color?off,101010", SystemColor::Black, {0x10, 0x10, 0x10}},
        {"/color?NetPlaylist,aBcDeF", SystemColor::NetPlaylist, {0xAB, 0xCD, 0xEF}},
        {"/palette?Blue,000001", SystemColor::Blue, {0x00, 0x00, 0x01}},
        {"/palette?Red%2C123456", SystemColor::Red, {0x12, 0x34, 0x56}},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Patch(c.route);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.route;
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer)) << c.route;
        EXPECT_EQ("OK", answer.body) << c.route;
        // Both sides go through Hex, so the mixed case of "aBcDeF" does not matter: the bytes AB,
        // CD and EF are compared.
        EXPECT_EQ(Hex(c.rgb), Hex(Current(c.color))) << c.route;
    }
    // The row for "off" changed Black, and the document must show that at once, under the main
    // name and not the alias.
    EXPECT_NE(std::string::npos,
              s.GetAnswer("/controller/palette").body.find("{\n\"name\": \"Black\",\n\"rgb\": \"#101010\"\n}"));
}

// The checks come in their order, and a refused change leaves the palette as it was.
TEST_F(PaletteOperationTest, RefusedChangesLeaveThePalette)
{
    // The whole document is kept, so a change to any of the listed colours would be noticed, not
    // just one to the colour a row names.
    const std::string before = s.GetAnswer("/controller/palette").body;
    // The number of arguments is checked first. A leading separator counts as an empty argument,
    // so ",Red,ff0000" has three and is refused, whereas a trailing one is accepted in the test
    // above.
    const std::string count = "PreCondition count == 2 Specify color name & rgb in hexadecimal";
    // "Rouge,xyz" is wrong twice and must report the name, so the name is parsed before the
    // digits. A colour is exactly six hexadecimal digits: "#" (sent as %23), three digits, seven
    // digits and "gg" all fail. Any and Custom are names that parse, but they do not lie below
    // SystemColor::Any.
    const struct
    {
        const char* route;
        std::string message;
    } cases[] = {
        {"/color", count},
        {"/color?Red", count},
        {"/color?,Red,ff0000", count},
        {"/color?Red,ff0000,00ff00", count},
        {"/palette?Red", count},
        {"/color?Rouge,ff0000", "SystemColor cannot parse Rouge"},
        {"/color?Rouge,xyz", "SystemColor cannot parse Rouge"},
        {"/color?Red,%23ff0000", "PreCondition valid Invalid color #ff0000"},
        {"/color?Red,fff", "PreCondition valid Invalid color fff"},
        {"/color?Red,ff00001", "PreCondition valid Invalid color ff00001"},
        {"/color?Red,gg0000", "PreCondition valid Invalid color gg0000"},
        {"/color?Any,ff0000", "PreCondition color < SystemColor::Any"},
        {"/color?Custom,ff0000", "PreCondition color < SystemColor::Any"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Patch(c.route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.route;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.route;
    }
    // One comparison after the loop covers all rows, as none of them may have changed anything.
    EXPECT_EQ(before, s.GetAnswer("/controller/palette").body);
}

// LEDs set to a system colour after the change carry the new value in the next write pass.
TEST_F(PaletteOperationTest, NextLedWriteCarriesTheNewColour)
{
    // Declared ahead of the controller and the module, the callback is destroyed after both.
    ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    Oru::Testing::FakeController controller;
    const auto withLeds = [](Oru::Testing::RecordingModule& m) {
        // The LEDs get the same palette instance that the route changes; with a palette of their
        // own they would not see the new colour.
        m.AddFeature(std::make_shared<Tessolan::Features::Leds>(SystemPalette::GetInstance(), m.GetType()));
    };
    const auto module = Oru::Testing::RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated, withLeds);
    controller.Connect(module);
    // This pass writes out what is pending after connecting, and ClearSent then drops the record
    // of it. Otherwise the first entry checked below could be a write from before the change.
    controller.WriteModified();
    module->GetProtocol().ClearSent();

    // The test stops here if the change is refused, since the bytes below would then carry another
    // red.
    ASSERT_EQ("OK", Patch("/color?Red,102030").body);
    // SetAll names the system colour and not its bytes, so the value has to be looked up in the
    // palette, which by now holds 102030.
    module->Get<Features::ILedsFeature>().SetAll(SystemColor::Red);
    controller.WriteModified();
    const auto sent = module->GetProtocol().Sent();
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_FALSE(sent.empty());
    // The colour 102030 must appear as the bytes 10, 20, 30, in the order red, green, blue. The
    // first write is the one compared; later ones are not looked at.
    EXPECT_EQ("00 00 0F" + Oru::Testing::RepeatPair("10 20 30", 5), Oru::Testing::ToHex(sent.front()));
}

TEST_F(PaletteOperationTest, RemoveTakesBothUris)
{
    // One call with the prefix from SetUp must withdraw both paths, as the palette and color
    // routes belong to the same operation.
    operation.Remove(*s.server, "/controller");
    EXPECT_FALSE(s.server->HasUri("/controller/palette"));
    EXPECT_FALSE(s.server->HasUri("/controller/color"));
}

} // namespace
