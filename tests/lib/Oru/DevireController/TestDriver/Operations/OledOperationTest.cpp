// The OLED contrast route on a loopback server over modules of the fake bus: its separators, values and errors.
#include "Oru/DevireController/TestDriver/Operations/OledOperation.h"

#include "support/FakePanel.h"
#include "support/RouteAnswers.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/Wy/Core/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Oru::DevireController;
using Features::OledFeature;
using Oru::Testing::HttpAnswer;
using Oru::Testing::HttpRequest;
using Oru::Testing::ParseAnswer;

class OledOperationTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override { operation.AddRoutes(*s.server, "/controller"); }

    HttpAnswer Patch(const std::string& query) const
    {
        return ParseAnswer(HttpRequest(s.Port(), "PATCH", "/controller/oled/contrast" + query));
    }

    // The contrasts back to the start value, and their marks cleared.
    void Reset() const
    {
        for (OledFeature* oled : {&wide, &narrow}) {
            oled->SetContrast(OledFeature::DefaultContrast);
            oled->SetContrastDirty(false);
        }
    }

    Oru::Testing::FakePanel panel;
    OledFeature& wide = panel.Add(ModuleType::A_10Buttons)->Get<OledFeature>();
    OledFeature& narrow = panel.Add(ModuleType::B_7Buttons)->Get<OledFeature>();
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    OledOperation operation{nullptr, s.factory, modules};
};

// Each separator must split module from value; "all", an empty module and a
// value alone must reach every OLED, a module name only its own.
TEST_F(OledOperationTest, QueriesSetTheContrast)
{
    const struct
    {
        const char* query;
        int wide;
        int narrow;
    } cases[] = {
        {"?200", 200, 200},
        {"?all,200", 200, 200},
        {"?all%20200", 200, 200},
        {"?all+200", 200, 200},
        {"?all=200", 200, 200},
        {"?all:200", 200, 200},
        {"?,200", 200, 200},
        {"?200,", 200, 200},
        {"?F5-2x5,40", 40, 128},
        {"?F5-W7:7", 128, 7},
        // The query is URL-decoded before it is split.
        {"?F5-W7%2C9", 128, 9},
        // Space comes first among the separators; the value is read up to the comma.
        {"?F5-2x5%2040,50", 40, 128},
        {"?F5-2x5,40,50", 40, 128},
        {"?-1", 255, 255},
        {"?-256", 0, 0},
        {"?12abc", 12, 12},
        {"?0", 0, 0},
        {"?255", 255, 255},
    };
    for (const auto& c : cases) {
        Reset();
        const HttpAnswer answer = Patch(c.query);
        EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine) << c.query;
        EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer)) << c.query;
        EXPECT_EQ("OK", answer.body) << c.query;
        EXPECT_EQ(c.wide, wide.GetContrast()) << c.query;
        EXPECT_EQ(c.narrow, narrow.GetContrast()) << c.query;
        EXPECT_EQ(c.wide != 128, wide.IsContrastDirty()) << c.query;
    }
}

// A bad value must be reported before the module is looked up, and nothing may change.
TEST_F(OledOperationTest, RefusedQueriesChangeNothing)
{
    const struct
    {
        const char* query;
        const char* message;
    } cases[] = {
        {"", "PreCondition !text.empty()"},
        {"?", "PreCondition !text.empty()"},
        {"?%2C", "PreCondition !text.empty()"},
        // A trailing separator adds no argument: the module name is taken as the value.
        {"?F5-2x5,", "PreCondition isdigit(first) || first == '-' F5-2x5"},
        {"?abc", "PreCondition isdigit(first) || first == '-' abc"},
        {"?256", "PreCondition value <= 255"},
        {"?F5-2x5,256", "PreCondition value <= 255"},
        {"?ALL,40", "PreCondition found != nullptr -> Module not found ALL"},
        {"?Nope,x1", "PreCondition isdigit(first) || first == '-' x1"},
    };
    for (const auto& c : cases) {
        Reset();
        const HttpAnswer answer = Patch(c.query);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.query;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.query;
        EXPECT_EQ(128, wide.GetContrast()) << c.query;
        EXPECT_EQ(128, narrow.GetContrast()) << c.query;
    }
}

TEST_F(OledOperationTest, ModuleWithoutOledIsRefused)
{
    const HttpAnswer answer = Patch("?Jog,40");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine);
    EXPECT_EQ("Missing Feature OledFeature in this Module " + jog->GetName(), Oru::Testing::ErrorMessage(answer));
    EXPECT_EQ(128, wide.GetContrast());
}

TEST(OledOperationNoOledTest, EveryModuleWithoutOledAnswersOk)
{
    Oru::Testing::WebServerUnderTest s;
    Oru::Testing::FakePanel panel;
    panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    OledOperation operation{nullptr, s.factory, modules};
    operation.AddRoutes(*s.server, "");
    EXPECT_EQ("OK", ParseAnswer(HttpRequest(s.Port(), "PATCH", "/oled/contrast?200")).body);
    operation.Remove(*s.server, "");
    EXPECT_FALSE(s.server->HasUri("/oled/contrast"));
}

TEST(OledOperationValueTest, GetByteKeepsTheLowBits)
{
    EXPECT_EQ(255, OledOperation::GetByte(-1));
    EXPECT_EQ(0, OledOperation::GetByte(-256));
    EXPECT_EQ(1, OledOperation::GetByte(-255));
    EXPECT_EQ(255, OledOperation::GetByte(255));
    EXPECT_THROW(OledOperation::GetByte(256), Oru::Wy::Core::Exception::PreCondition);
}

} // namespace
