// The web-service bundles on a loopback server: the uris they mount under a prefix, their removal, their factories and requests through them.
#include "Oru/DevireController/Communication/DesignWebServices.h"
#include "Oru/DevireController/Communication/InfoWebServices.h"
#include "Oru/DevireController/Communication/PublicWebServices.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"
#include "support/FileLogger.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/Wy/Core/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

namespace {

using namespace Oru::DevireController;
using namespace Oru::DevireController::Communication;
using Oru::Testing::HttpAnswer;
using Uris = std::set<std::string>;
namespace fs = std::filesystem;

// Bundles are held by shared pointers and their members refer to each other.
template <class Bundle>
constexpr bool Pinned = !std::is_copy_constructible_v<Bundle> && !std::is_move_constructible_v<Bundle> &&
                        !std::is_copy_assignable_v<Bundle> && !std::is_move_assignable_v<Bundle>;
static_assert(Pinned<PublicWebServices> && Pinned<InfoWebServices> && Pinned<DesignWebServices>);

Uris Prefixed(const std::string& prefix, const Uris& uris)
{
    Uris result;
    for (const std::string& uri : uris)
        result.insert(prefix + uri);
    return result;
}

const Uris PublicUris = {
    "/versions",
    "/file/size", "/file", "/file/content", "/file/tail",
    "/screen/properties", "/screen/file", "/screen/content", "/screen", "/screen/save",
    "/log/clear", "/log/info", "/log/debug", "/log/trace",
    "/log/current", "/log", "/log/content", "/log/tail",
    "/test/begin", "/test/end",
};
const Uris InfoUris = {"/controller/moduleCount", "/controller/modules", "/controller/module"};
const Uris DesignUris = {
    "/controller/keysMapping",
    "/controller/palette", "/controller/color",
    "/controller/leds", "/controller/led", "/controller/led/intensity",
    "/controller/iconsNames", "/controller/iconNameValue", "/controller/iconsList",
    "/controller/oled/contrast",
    "/controller/oled/icons", "/controller/oleds", "/controller/oled",
    "/controller/operationsNames", "/controller/operations", "/controller/operation",
    "/controller/buttons", "/controller/button", "/controller/keys", "/controller/keys/brief",
};

// A route of another group stays when a bundle is removed. The bundles'
// folders and files are the test's own; the OS version file is set in the
// environment.
class WebServicesTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        fs::create_directories(logFolder);
        fs::create_directories(screenshots);
        std::ofstream(osVersion) << "3.1.4\n";
        fs::create_directories(folder.Path() / "share");
        std::ofstream(folder.Path() / "share" / "version.txt") << "2.0\n";
        setenv("osVersionFilePath", osVersion.c_str(), 1);
        setenv("PREFIX", folder.Path().c_str(), 1);
        s.server->AddGetHandler("/other",
                                [this](IConnection& c) { return s.factory.CreateSuccess(c, "other", "text/plain"); });
    }

    // The listed uris without the other group's.
    Uris Mounted() const
    {
        Uris uris = s.ListedUris();
        uris.erase("/other");
        return uris;
    }

    HttpAnswer Send(const std::string& method, const std::string& uri) const
    {
        return Oru::Testing::ParseAnswer(Oru::Testing::HttpRequest(s.Port(), method, uri));
    }

    PublicWebServicesFactory PublicFactory() const
    {
        return PublicWebServicesFactory(s.factory, &logger,
                                        PublicWebServicesSettings{logFolder.string(), "devire.all.log",
                                                                  screenshots.string()});
    }
    DesignWebServicesFactory DesignFactory()
    {
        return DesignWebServicesFactory(s.factory, modules, &logger,
                                        DesignWebServicesSettings{(folder.Path() / "mapping.json").string(),
                                                                  (folder.Path() / "oled.pack").string()});
    }

    Oru::Testing::TemporaryFolder folder{"web-services"};
    const fs::path logFolder = folder.Path() / "log";
    const fs::path screenshots = folder.Path() / "screenshot";
    const fs::path osVersion = folder.Path() / "os-version";
    mutable Oru::Testing::FileLogger logger{logFolder / "devire.all.log"};
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
};

} // namespace

// Each bundle mounts exactly its uris under the prefix, and Remove with the
// same prefix takes all of them off, leaving other groups' routes.
TEST_F(WebServicesTest, MountedUris)
{
    const InfoWebServicesFactory info(s.factory, modules, &logger);
    const std::pair<std::shared_ptr<IRouter>, const Uris*> bundles[] = {
        {PublicFactory().Create(), &PublicUris},
        {info.Create(), &InfoUris},
        {DesignFactory().Create(), &DesignUris},
    };
    for (const auto& [bundle, uris] : bundles) {
        for (const std::string prefix : {"", "/x"}) {
            bundle->AddRoutes(*s.server, prefix);
            EXPECT_EQ(Prefixed(prefix, *uris), Mounted()) << prefix << *uris->begin();
            bundle->Remove(*s.server, prefix);
            EXPECT_EQ(Uris{}, Mounted()) << prefix << *uris->begin();
            EXPECT_TRUE(s.server->HasUri("/other"));
        }
    }
    // All three at once: no uri of one bundle is another's.
    for (const auto& [bundle, uris] : bundles)
        bundle->AddRoutes(*s.server, "");
    Uris all = PublicUris;
    all.insert(InfoUris.begin(), InfoUris.end());
    all.insert(DesignUris.begin(), DesignUris.end());
    EXPECT_EQ(all, Mounted());
    bundles[1].first->Remove(*s.server, "");
    for (const std::string& uri : InfoUris)
        all.erase(uri);
    EXPECT_EQ(all, Mounted());
    bundles[0].first->Remove(*s.server, "");
    bundles[2].first->Remove(*s.server, "");
}

TEST_F(WebServicesTest, FactoriesMakeANewBundleEachTime)
{
    const auto factory = DesignFactory();
    EXPECT_NE(factory.Create(), factory.Create());
    const InfoWebServicesFactory info(s.factory, modules, nullptr);
    EXPECT_NE(info.Create(), info.Create());
    EXPECT_NE(PublicFactory().Create(), PublicFactory().Create());
}

// The public bundle is not made without an absolute OS version file.
TEST_F(WebServicesTest, PublicBundleNeedsTheOsVersionFile)
{
    using PreCondition = Oru::Wy::Core::Exception::PreCondition;
    unsetenv("osVersionFilePath");
    EXPECT_EQ("PreCondition !filePath.empty() Missing filePath argument",
              Oru::Testing::WhatOf<PreCondition>([&] { PublicFactory().Create(); }, "made"));
    setenv("osVersionFilePath", "os-version", 1);
    EXPECT_EQ("PreCondition Path::IsRoot(filePath) filePath must be absolute",
              Oru::Testing::WhatOf<PreCondition>([&] { PublicFactory().Create(); }, "made"));
}

// The test markers keep the default log file's path from the bundle's
// construction, and measure and read it through the log query.
TEST_F(WebServicesTest, TestMarkersThroughThePublicBundle)
{
    const auto bundle = PublicFactory().Create();
    EXPECT_EQ((logFolder / "devire.all.log").string(), bundle->GetTestOperation().LogPath());
    bundle->AddRoutes(*s.server, "");
    std::ofstream(logFolder / "devire.all.log", std::ios::app) << "earlier\n";
    EXPECT_EQ("OK", Send("POST", "/test/begin?Login%20test").body);
    logger.Log(Oru::Wy::Core::ILogger::Level::Info, "during", __FILE__, __LINE__);
    EXPECT_EQ("Test::Begin Login test\nduring\nTest::End Login test\n", Send("POST", "/test/end").body);
    EXPECT_THAT(s.GetAnswer("/versions").body, ::testing::HasSubstr("\"os\": \"3.1.4.0\""));
    bundle->Remove(*s.server, "");
}

// GET from the LED lists and PATCH from the LED changes share one uri.
TEST_F(WebServicesTest, LedUrisAnswerGetAndPatch)
{
    panel.Add(ModuleType::A_10Buttons);
    const auto bundle = DesignFactory().Create();
    bundle->AddRoutes(*s.server, "");
    EXPECT_EQ("OK", Send("PATCH", "/controller/led?F1,Red").body);
    EXPECT_THAT(s.GetAnswer("/controller/led?F1").body, ::testing::HasSubstr("\"color\": \"Red\""));
    EXPECT_EQ("OK", Send("PATCH", "/controller/leds?Green").body);
    EXPECT_THAT(s.GetAnswer("/controller/leds").body, ::testing::HasSubstr("\"color\": \"Green\""));
    bundle->Remove(*s.server, "");
}
