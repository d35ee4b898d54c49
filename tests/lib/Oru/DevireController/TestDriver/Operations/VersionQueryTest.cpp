// The versions route on a loopback server, with its environment and version files set by each test.
#include "Oru/DevireController/TestDriver/Operations/VersionQuery.h"

#include "support/ExceptionText.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/Wy/Core/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace Oru::DevireController;
using Oru::Testing::HttpAnswer;
using Oru::Testing::WhatOf;
using Oru::Wy::Core::Version;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

void Write(const std::filesystem::path& path, const std::string& content)
{
    // The product file sits in a "share" folder that a new temporary folder lacks, so the parents
    // are made first; for folders that exist this does nothing.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and the next request reads the new content in full.
    std::ofstream(path, std::ios::trunc) << content;
}

// Builds the expected body byte for byte. The product name is inserted as given, so a caller must
// pass it already escaped for JSON. The controller version matches the one that Mount hands to the
// query.
std::string Document(const std::string& os, const std::string& product, const std::string& productName)
{
    return "{\n"
           "\"_type\": \"versions\",\n"
           "\"os\": \"" + os + "\",\n"
           "\"compiler\": \"7.4.0.0\",\n"
           "\"webserver\": \"1.13.0.0\",\n"
           "\"controller\": \"1.0.0.0\",\n"
           "\"qt\": \"5.12.6.0\",\n"
           "\"json\": \"1.9.3.0\",\n"
           "\"product\": \"" + product + "\",\n"
           "\"productName\": \"" + productName + "\"\n"
           "}\n";
}

// PREFIX is the test's folder, so the product's version file is <folder>/share/version.txt.
class VersionQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    // The environment belongs to the whole process and outlives a test, so all four variables are
    // set or cleared here. This must come before Mount, because the query takes its paths and
    // product name from them when it is constructed.
    void SetUp() override
    {
        setenv("osVersionFilePath", osFile.c_str(), 1);
        setenv("PREFIX", folder.Path().c_str(), 1);
        unsetenv("PRODUCT_NICE_NAME");
        unsetenv("PRODUCT");
        Write(osFile, "4.2.1\n");
        Write(productFile, "2.5.0.17 release\n");
    }
    void TearDown() override
    {
        // The server is told to drop the route while the query still exists. Tests that reset the
        // query themselves leave nothing to remove here.
        if (query)
            query->Remove(*s.server, "");
        SharedWebServerTest::TearDown();
    }

    // Replaces any earlier query, so the environment is read afresh on each call. The returned
    // reference is good only until the next Mount or reset.
    VersionQuery& Mount()
    {
        query.emplace(&s.logger, s.factory, Version(1, 0, 0, 0));
        query->AddRoutes(*s.server, "");
        return *query;
    }

    // The order matters: both paths are initialised from the folder, and the query, declared last,
    // is destroyed before them.
    Oru::Testing::TemporaryFolder folder{"version-query"};
    const std::filesystem::path osFile = folder.Path() / "os-version";
    const std::filesystem::path productFile = folder.Path() / "share" / "version.txt";
    std::optional<VersionQuery> query;
};

// Returns the message of the PreCondition that the constructor throws, or "constructed" when it
// throws none. No route is added, so these queries never meet the server.
std::string ConstructionError()
{
    Oru::DevireController::Communication::ResponseFactory factory;
    return WhatOf<PreCondition>([&] { VersionQuery query(nullptr, factory, Version(1, 0, 0, 0)); }, "constructed");
}

} // namespace

TEST_F(VersionQueryTest, DocumentOfAllVersions)
{
    Mount();
    const HttpAnswer answer = s.GetAnswer("/versions?ignored");
    EXPECT_EQ("HTTP/1.1 200 OK", answer.statusLine);
    EXPECT_EQ("application/json", Oru::Testing::ContentType(answer));
    // Versions are filled up to four numbers, so 4.2.1 from the file is answered as 4.2.1.0. The
    // query string in the request changes nothing.
    EXPECT_EQ(Document("4.2.1.0", "2.5.0.17", "PMX-WYN"), answer.body);
}

TEST_F(VersionQueryTest, ProductVersionFileUnderThePrefix)
{
    EXPECT_EQ(productFile.string(), Mount().GetProductVersion().GetPath());
    query.reset();
    unsetenv("PREFIX");
    // Mount has to run before the next two checks, since the query was reset above. Only the path
    // below /usr is compared; no version is requested from it.
    EXPECT_EQ("/usr", Mount().GetPrefix());
    EXPECT_EQ("/usr/share/version.txt", query->GetProductVersion().GetPath());
    EXPECT_EQ(osFile.string(), query->GetOsVersion().GetPath());
}

TEST_F(VersionQueryTest, ProductName)
{
    struct Case
    {
        const char* name;
        const char* niceName;
        const char* product;
        const char* expected;
    };
    // A null pointer stands for an unset variable and "" for one that is set but empty. The
    // difference counts: an empty nice name still wins over the product, and the fallback PMX-WYN
    // appears only when both are unset. In the last row each quote and backslash gains a backslash
    // in the answer.
    const Case cases[] = {
        {"neither set", nullptr, nullptr, "PMX-WYN"},
        {"product only", nullptr, "pmx-wyn-studio", "pmx-wyn-studio"},
        {"nice name first", "Studio One", "pmx-wyn-studio", "Studio One"},
        {"empty nice name wins", "", "pmx-wyn-studio", ""},
        {"escaped", "Say \"hi\"\\", nullptr, "Say \\\"hi\\\"\\\\"},
    };
    for (const Case& c : cases) {
        c.niceName == nullptr ? unsetenv("PRODUCT_NICE_NAME") : setenv("PRODUCT_NICE_NAME", c.niceName, 1);
        c.product == nullptr ? unsetenv("PRODUCT") : setenv("PRODUCT", c.product, 1);
        // The route of the previous case is withdrawn before Mount destroys the query behind it;
        // in the first case there is none yet.
        if (query)
            query->Remove(*s.server, "");
        Mount();
        EXPECT_EQ(Document("4.2.1.0", "2.5.0.17", c.expected), s.GetAnswer("/versions").body) << c.name;
    }
}

// The environment is read when the query is made, not on each request.
TEST_F(VersionQueryTest, EnvironmentReadOnce)
{
    Mount();
    setenv("PRODUCT", "later", 1);
    setenv("osVersionFilePath", "/nowhere", 1);
    EXPECT_EQ(Document("4.2.1.0", "2.5.0.17", "PMX-WYN"), s.GetAnswer("/versions").body);
}

TEST_F(VersionQueryTest, ConstructionNeedsAnAbsoluteOsVersionFile)
{
    const std::string missing = "PreCondition !filePath.empty() Missing filePath argument";
    const std::string relative = "PreCondition Path::IsRoot(filePath) filePath must be absolute";
    unsetenv("osVersionFilePath");
    EXPECT_EQ(missing, ConstructionError()) << "unset";
    // The bare root "/" is refused with the same message as a relative path, while an empty value
    // counts as missing, just like an unset one.
    const std::pair<const char*, std::string> cases[] = {
        {"", missing}, {"/", relative}, {"version.txt", relative}, {"etc/os-version", relative}};
    for (const auto& [value, message] : cases) {
        setenv("osVersionFilePath", value, 1);
        EXPECT_EQ(message, ConstructionError()) << '"' << value << '"';
    }
    setenv("osVersionFilePath", osFile.c_str(), 1);
    setenv("PREFIX", "opt/x", 1);
    // The OS path is valid again here, so the message can only come from the product path built on
    // the relative prefix.
    EXPECT_EQ(relative, ConstructionError()) << "relative PREFIX";
    setenv("PREFIX", "/opt/x", 1);
    EXPECT_EQ("constructed", ConstructionError());
}

// A bad version file fails the request with the reader's message; the OS
// version is read first, and nothing is cached until a read succeeds.
TEST_F(VersionQueryTest, UnreadableVersionFails)
{
    Mount();
    const auto message = [&] {
        const HttpAnswer answer = s.GetAnswer("/versions");
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine);
        return Oru::Testing::ErrorMessage(answer);
    };
    // The product file is bad from here on, so every request fails until it is rewritten, whatever
    // the OS file holds.
    Write(productFile, "v2");
    for (const char* content : {"7", ""}) {
        Write(osFile, content);
        EXPECT_EQ("PostCondition count >= 2", message()) << '"' << content << '"';
    }
    std::filesystem::remove(osFile);
    // With both files bad, the answer names the OS file, which shows the order of reading.
    EXPECT_EQ("PreCondition file Cannot read " + osFile.string(), message());
    Write(osFile, "5.1");
    // The OS version now reads as 5.1, so the same message as in the loop must come from "v2" in
    // the product file.
    EXPECT_EQ("PostCondition count >= 2", message()) << "product";
    Write(productFile, "6.0.1");
    EXPECT_EQ(Document("5.1.0.0", "6.0.1.0", "PMX-WYN"), s.GetAnswer("/versions").body);
}

// Versions read once stay; a file holding 0.0.0.0 is read on every request.
TEST_F(VersionQueryTest, ReadVersionsAreKept)
{
    Mount();
    Write(osFile, "0.0.0.0");
    EXPECT_EQ(Document("0.0.0.0", "2.5.0.17", "PMX-WYN"), s.GetAnswer("/versions").body);
    Write(osFile, "3.3");
    Write(productFile, "9.9");
    EXPECT_EQ(Document("3.3.0.0", "2.5.0.17", "PMX-WYN"), s.GetAnswer("/versions").body);
    Write(osFile, "8.8");
    EXPECT_EQ(Document("3.3.0.0", "2.5.0.17", "PMX-WYN"), s.GetAnswer("/versions").body);
}

TEST_F(VersionQueryTest, RemoveWithdrawsTheRoute)
{
    Mount();
    // Routes go by prefix: the same query can be added again under another one, and Remove is
    // given the prefix used for adding.
    query->Remove(*s.server, "");
    EXPECT_FALSE(s.server->HasUri("/versions"));
    query->AddRoutes(*s.server, "/x");
    EXPECT_TRUE(s.server->HasUri("/x/versions"));
    query->Remove(*s.server, "/x");
    EXPECT_FALSE(s.server->HasUri("/x/versions"));
    // Leaves the query empty, so TearDown does not remove the routes a second time.
    query.reset();
}
