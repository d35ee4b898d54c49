// The button icon route through a test-only derived class: the argument form, the shift word, the slots it sets and its errors.
#include "Oru/DevireController/TestDriver/Operations/ButtonOperation.h"

#include "support/FakePanel.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/IconIndex.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Oru::DevireController;
using Features::IconButtonsFeature;
using Oru::Testing::HttpAnswer;

// No part of the system registers the route: a program derives this much.
class RoutedButtonOperation : public ButtonOperation
{
public:
    using ButtonOperation::ButtonOperation;
    void Remove(Communication::IWebServer& server, const std::string& prefix) override
    {
        server.RemoveHandler(prefix + "/button");
    }
};

// Icons of the installed pack: Cam 300, Aux 301, Mic 302.
void InstallPack()
{
    auto tables = std::make_shared<IconNameTables>();
    tables->nameToId = {{"Cam", 300}, {"Aux", 301}, {"Mic", 302}};
    SetIconNameTables(std::move(tables));
}

// "<top icon>/<alternate> <bottom icon>/<alternate>" of a lever key.
std::string Icons(const Module& lever, int key)
{
    const auto& oled = *lever.Get<IconButtonsFeature>().GetOled();
    const auto top = static_cast<uint16_t>(2 * Tessolan::Features::GetIconIndexForKey(ModuleType::C_TBar, key));
    const auto bottom = static_cast<uint16_t>(top + 1);
    return std::to_string(oled.GetIcon(top)) + "/" + std::to_string(oled.GetAlternateIcon(top)) + " " +
           std::to_string(oled.GetIcon(bottom)) + "/" + std::to_string(oled.GetAlternateIcon(bottom));
}

// A lever module (L1 to L5, each showing icons) and a special-keys module without a display.
class ButtonOperationTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallPack(); }

    // The icons of L1 and L2 after the query, or the message of what it throws.
    std::string Apply(const std::string& query)
    {
        auto& oled = *lever->Get<IconButtonsFeature>().GetOled();
        for (uint16_t slot = 0; slot < oled.GetSlotCount(); ++slot)
            oled.SetIcon(slot, 0, 0);
        lever->Get<IconButtonsFeature>().SetBottomIcon(1, 302, 302);
        try {
            operation.Set(std::string_view(query));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return Icons(*lever, 0) + ", " + Icons(*lever, 1);
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> special = panel.Add(ModuleType::E_10Buttons);
    Modules modules{panel.controller};
    Communication::ResponseFactory factory;
    RoutedButtonOperation operation{nullptr, factory, modules};
};

} // namespace

// KeyName[,Shift],Icon[,AlternateIcon]; L2 shows Mic at the bottom before each case.
TEST_F(ButtonOperationTest, ArgumentForm)
{
    const std::string usage = "Specify arguments ?KeyName,[Shift,]IconName";
    const std::pair<const char*, std::string> cases[] = {
        {"L1,Cam", "300/300 0/0, 0/0 302/302"},
        {"L1,Cam,Aux", "300/301 0/0, 0/0 302/302"},
        {"L1,Shift,Cam", "0/0 300/300, 0/0 302/302"},
        {"L1,SHIFT,Cam", "0/0 300/300, 0/0 302/302"},
        {"L1,shift,Cam,Aux", "0/0 300/301, 0/0 302/302"},
        {"L1 Cam", "300/300 0/0, 0/0 302/302"},
        {"L1+Shift+Cam", "0/0 300/300, 0/0 302/302"},
        {"L1=Cam", "300/300 0/0, 0/0 302/302"},
        {"L1:Cam:Aux", "300/301 0/0, 0/0 302/302"},
        // Space separates before ',' (then "Cam,Aux" is one icon name).
        {"L1 Cam,Aux", "error: PreCondition icon >= 0 Unknown icon Cam,Aux"},
        // A button named by the icon on its bottom half: its own top icon changes.
        {"Mic,Cam", "0/0 0/0, 300/300 302/302"},
        {"Mic,Shift,Aux", "0/0 0/0, 0/0 301/301"},
        {"", "error: " + usage},
        {"L1", "error: " + usage},
        {"L1,Shift", "error: " + usage},
        {"L1,Cam,Aux,Mic", "error: " + usage},
        {"L1,Shift,Cam,Aux,Mic", "error: " + usage},
        {"L1,Nope", "error: PreCondition icon >= 0 Unknown icon Nope"},
        {"L1,Cam,Nope", "error: PreCondition icon >= 0 Unknown icon Nope"},
        {"L1,Shift,Nope", "error: PreCondition icon >= 0 Unknown icon Nope"},
        {"Nope,Cam", "error: PreCondition found -> Button not found Nope"},
    };
    for (const auto& [query, expected] : cases) {
        const std::string result = Apply(query);
        if (expected.rfind("error: ", 0) == 0)
            EXPECT_THAT(result, ::testing::EndsWith(expected.substr(7))) << '"' << query << '"';
        else
            EXPECT_EQ(expected, result) << '"' << query << '"';
    }
}

TEST_F(ButtonOperationTest, ModuleWithoutIconButtonsFails)
{
    EXPECT_THAT(Apply("Menu,Cam"), ::testing::HasSubstr("Missing Feature"));
}

namespace {

class ButtonOperationRoutesTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        InstallPack();
        operation.AddRoutes(*s.server, "/controller");
    }

    HttpAnswer Patch(const std::string& query) const
    {
        return Oru::Testing::ParseAnswer(
            Oru::Testing::HttpRequest(s.Port(), "PATCH", "/controller/button" + query));
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    Modules modules{panel.controller};
    RoutedButtonOperation operation{&s.logger, s.factory, modules};
};

} // namespace

TEST_F(ButtonOperationRoutesTest, PatchButton)
{
    // The query is URL-decoded: %2C separates.
    const HttpAnswer answer = Patch("?L3%2CShift%2CCam%2CAux");
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer));
    EXPECT_EQ("OK", answer.body);
    EXPECT_EQ("0/0 300/301", Icons(*lever, 2));
    const HttpAnswer bad = Patch("");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", bad.statusLine);
    EXPECT_THAT(Oru::Testing::ErrorMessage(bad), ::testing::EndsWith("Specify arguments ?KeyName,[Shift,]IconName"));
}

TEST_F(ButtonOperationRoutesTest, RemoveWithdrawsTheRoute)
{
    operation.Remove(*s.server, "/controller");
    EXPECT_FALSE(s.server->HasUri("/controller/button"));
}
