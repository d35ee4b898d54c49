// The module routes on a loopback server over the fake bus's modules, and the module objects they write.
#include "Oru/DevireController/TestDriver/Operations/ModuleQuery.h"

#include "support/FakeModuleInformation.h"
#include "support/FakePanel.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <json/json.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;

// A record whose texts and state the test chooses.
class ChosenInformation : public Oru::Testing::FakeModuleInformation
{
public:
    // The state comes in as an int so that a test can pass values outside the enumeration. Type
    // and position are fixed, which lets the tests expect the same texts for them each time.
    ChosenInformation(int state, std::string serial, std::string hardware)
        : FakeModuleInformation(ModuleType::B_7Buttons, ModulePosition::Internal),
          _state(state), _serial(std::move(serial)), _hardware(std::move(hardware))
    {
    }
    std::string GetSerial() const override { return _serial; }
    std::string GetHardwareVersion() const override { return _hardware; }
    // The two-digit part shows that each part is printed as a whole number: 2.10.0.3.
    Oru::Wy::Core::Version GetSoftwareVersion() const override { return {2, 10, 0, 3}; }
    ModuleState GetState() const override { return static_cast<ModuleState>(_state); }

private:
    int _state;
    std::string _serial;
    std::string _hardware;
};

// Log writes to a stream and is static, so the members can be checked without a server or a
// connected module.
std::string Logged(const ModuleInformation& information)
{
    std::ostringstream os;
    ModuleQuery::Log(os, information);
    return os.str();
}

// Tells whether the text parses; the parsed value and the error text are dropped. newCharReader
// hands over ownership of the reader, which the unique_ptr takes.
bool IsJson(const std::string& text)
{
    Json::Value value;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

class ModuleQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        // A serial number set in the environment of the test run would add a member to the
        // listings, which are compared as exact text.
        unsetenv("serialNumber");
        query.AddRoutes(*s.server, "/controller");
    }

    std::string Body(const std::string& uri) const { return s.GetAnswer("/controller" + uri).body; }

    // The panel comes first because modules works on its controller, and query in turn is built on
    // modules.
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    ModuleQuery query{&s.logger, s.factory, modules};
};

} // namespace

TEST(ModuleQueryLogTest, InformationMembers)
{
    // Internal without a top or left flag is the bottom right corner, hence "BottomRight" and the
    // letters BRI. The text has no braces and no comma at the end, so that the caller can place
    // the members inside an object of its own.
    EXPECT_EQ("\"type\": \"B 7Buttons\",\n"
              "\"position\": \"BottomRight\",\n"
              "\"positionLetters\": \"BRI\",\n"
              "\"serial\": \"SN-1\",\n"
              "\"firmware\": \"2.10.0.3\",\n"
              "\"hardware\": \"rev B\",\n"
              "\"state\": \"Available\"",
              Logged(ChosenInformation(7, "SN-1", "rev B")));
}

// States arrive from devices: one outside 0 to 8 is named as state 0.
TEST(ModuleQueryLogTest, StateOutsideTheTable)
{
    for (const int state : {9, -1, 1000}) {
        EXPECT_THAT(Logged(ChosenInformation(state, "", "")), ::testing::EndsWith("\"state\": \"Unknown\""))
            << state;
    }
    // 8 and 0 are the two ends of the valid range, so they keep their own names; 9 and -1 just
    // outside it do not.
    EXPECT_THAT(Logged(ChosenInformation(8, "", "")), ::testing::EndsWith("\"state\": \"Flashing\""));
    EXPECT_THAT(Logged(ChosenInformation(0, "", "")), ::testing::EndsWith("\"state\": \"Unknown\""));
}

// Texts from a device are escaped, so that the document stays JSON.
TEST(ModuleQueryLogTest, TextsAreEscaped)
{
    const std::string members = Logged(ChosenInformation(1, "A\"1\\", "line\nbreak"));
    EXPECT_THAT(members, ::testing::HasSubstr("\"serial\": \"A\\\"1\\\\\""));
    EXPECT_THAT(members, ::testing::HasSubstr("\"hardware\": \"line\\nbreak\""));
    EXPECT_TRUE(IsJson("{" + members + "}"));
}

TEST_F(ModuleQueryTest, NoModules)
{
    const HttpAnswer count = s.GetAnswer("/controller/moduleCount");
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(count));
    EXPECT_EQ("0", count.body);
    const HttpAnswer list = s.GetAnswer("/controller/modules");
    EXPECT_EQ("application/json", Oru::Testing::ContentType(list));
    // The blank line between the brackets stays when there are no modules, and the member "serial"
    // is absent because the variable is unset.
    EXPECT_EQ("{\n\"_type\": \"modules\",\n\"count\": 0,\n\"modules\":[\n\n]\n}\n", list.body);
}

TEST_F(ModuleQueryTest, ModulesInListingOrder)
{
    // Both modules sit at one position, where the later connected is listed first. The dial is at
    // index 1 of the controller but leads the list.
    panel.Add(ModuleType::A_10Buttons, ModulePosition::Top | ModulePosition::Left);
    panel.Add(ModuleType::D_Jog, ModulePosition::Top | ModulePosition::Left);
    EXPECT_EQ("2", Body("/moduleCount"));
    const std::string list = Body("/modules");
    EXPECT_TRUE(IsJson(list)) << list;
    // The expected listing is put together from LogModule's own output, so this test checks the
    // frame, the order and the separating comma, not the members.
    std::ostringstream jog;
    query.LogModule(jog, *panel.controller.at(1));
    std::ostringstream keys;
    query.LogModule(keys, *panel.controller.at(0));
    EXPECT_EQ("{\n\"_type\": \"modules\",\n\"count\": 2,\n\"modules\":[\n" + jog.str() + ",\n" + keys.str() +
                  "\n]\n}\n",
              list);
}

TEST_F(ModuleQueryTest, OneModuleByName)
{
    const auto jog = panel.Add(ModuleType::D_Jog, ModulePosition::Top | ModulePosition::Left);
    const HttpAnswer answer = s.GetAnswer("/controller/module?Jog");
    EXPECT_EQ("application/json", Oru::Testing::ContentType(answer));
    std::ostringstream members;
    ModuleQuery::Log(members, *jog->GetInformation());
    // A single module is written as its name followed by the members that Log writes. Unlike the
    // listing, the document does not end with a newline.
    EXPECT_EQ("{\n\"_type\": \"module\",\n\"name\": \"Jog\",\n" + members.str() + "\n}", answer.body);
}

// The name is taken as it arrives: an escaped name is not decoded, and no
// name or an unknown one fails the lookup. Names of the dial module begin
// with "Jog", so "Jog%201" finds it.
TEST_F(ModuleQueryTest, UnknownModuleFails)
{
    panel.Add(ModuleType::D_Jog, ModulePosition::Top | ModulePosition::Left);
    EXPECT_EQ("HTTP/1.1 200 OK", s.GetAnswer("/controller/module?Jog%201").statusLine);
    for (const std::string name : {"%4Aog", "Nope", ""}) {
        // For the empty name the question mark is left out as well, so this case is a request
        // without a query.
        const HttpAnswer answer = s.GetAnswer("/controller/module" + (name.empty() ? "" : "?" + name));
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << name;
        EXPECT_THAT(Oru::Testing::ErrorMessage(answer), ::testing::EndsWith("Module not found " + name)) << name;
    }
}

// The panel's serial number is read on every request and shown only when set.
TEST_F(ModuleQueryTest, SerialFromTheEnvironment)
{
    EXPECT_EQ("", query.Serial());
    // Set but empty counts as not set: the member is left out rather than written as an empty
    // text. The last argument of setenv, 1, lets a later value overwrite an earlier one.
    setenv("serialNumber", "", 1);
    EXPECT_THAT(Body("/modules"), ::testing::Not(::testing::HasSubstr("serial")));
    setenv("serialNumber", "ABC123", 1);
    EXPECT_EQ("ABC123", query.Serial());
    EXPECT_EQ("{\n\"_type\": \"modules\",\n\"serial\": \"ABC123\",\n\"count\": 0,\n\"modules\":[\n\n]\n}\n",
              Body("/modules"));
    // The serial goes through the same kind of escaping as the device texts, so the quote arrives
    // as \".
    setenv("serialNumber", "S\"1", 1);
    EXPECT_THAT(Body("/modules"), ::testing::HasSubstr("\"serial\": \"S\\\"1\",\n"));
    unsetenv("serialNumber");
    EXPECT_EQ("", query.Serial());
}

TEST_F(ModuleQueryTest, RemoveWithdrawsTheRoutes)
{
    query.Remove(*s.server, "/controller");
    for (const char* uri : {"/controller/moduleCount", "/controller/modules", "/controller/module"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
}

