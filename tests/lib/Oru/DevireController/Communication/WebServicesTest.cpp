// The web-service bundles on a loopback server: the uris they mount under a prefix, their removal, and their factories.
#include "Oru/DevireController/Communication/InfoWebServices.h"

#include "support/FakePanel.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

namespace {

using namespace Oru::DevireController;
using Communication::InfoWebServices;
using Communication::InfoWebServicesFactory;
using Uris = std::set<std::string>;

// Bundles are held by shared pointers and their members refer to each other.
static_assert(!std::is_copy_constructible_v<InfoWebServices> && !std::is_move_constructible_v<InfoWebServices>);

// Each uri with the prefix in front.
Uris Prefixed(const std::string& prefix, const Uris& uris)
{
    Uris result;
    for (const std::string& uri : uris)
        result.insert(prefix + uri);
    return result;
}

const Uris InfoUris = {"/controller/moduleCount", "/controller/modules", "/controller/module"};

// A route of another group stays when a bundle is removed.
class WebServicesTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        s.server->AddGetHandler("/other", [this](Communication::IConnection& c) {
            return s.factory.CreateSuccess(c, "other", "text/plain");
        });
    }

    // The listed uris without the other group's.
    Uris Mounted() const
    {
        Uris uris = s.ListedUris();
        uris.erase("/other");
        return uris;
    }

    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
};

} // namespace

TEST_F(WebServicesTest, InfoBundle)
{
    const InfoWebServicesFactory factory(s.factory, modules, &s.logger);
    const auto bundle = factory.Create();
    EXPECT_NE(bundle, factory.Create());
    for (const std::string prefix : {"", "/x"}) {
        bundle->AddRoutes(*s.server, prefix);
        EXPECT_EQ(Prefixed(prefix, InfoUris), Mounted()) << prefix;
        EXPECT_EQ("0", s.GetAnswer(prefix + "/controller/moduleCount").body) << prefix;
        bundle->Remove(*s.server, prefix);
        EXPECT_EQ(Uris{}, Mounted()) << prefix;
        EXPECT_TRUE(s.server->HasUri("/other"));
    }
}
