// The icon name routes on a loopback server, and the name tables that a reading of the OLED pack's header publishes.
#include "Oru/DevireController/TestDriver/Operations/IconQuery.h"

#include "support/FakePanel.h"
#include "support/JsonTexts.h"
#include "support/OledPackBytes.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/IconHelper.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::IconHelper;
using Oru::Testing::HttpAnswer;
using Oru::Testing::PackLayout;
using ::testing::Contains;
using ::testing::HasSubstr;
using Level = Oru::Testing::RecordingLogger::Level;

// The answers are compared byte for byte, so the blank line between the brackets of an empty list
// is part of the expected text.
const std::string EmptyNames = "{\n\"_type\": \"iconsNames\",\n\"items\": [\n\n]}\n";
const std::string EmptyIcons = "{\n\"_type\": \"icons\",\n\"items\": [\n\n]}\n";

PackLayout Pack(uint32_t iconsSector, std::vector<std::string> names)
{
    PackLayout layout;
    layout.iconsSector = iconsSector;
    // The count is taken before `names` is moved from; after the move its size could no longer be
    // relied on.
    layout.iconsCount = static_cast<uint32_t>(names.size());
    layout.names = std::move(names);
    return layout;
}

// A test lays out a pack, writes it to `path`, and has `query` read it. The result goes into the
// process-wide name tables, which are checked through GetIconName and GetIconIndex or through the
// routes.
class IconQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void Write(const PackLayout& layout) const { Oru::Testing::WriteBytes(path, Oru::Testing::PackBytes(layout)); }

    void Read(const PackLayout& layout)
    {
        Write(layout);
        query.ReadOledPack();
    }

    // Works only for routes added under the prefix "/controller".
    std::string Body(const std::string& route) const { return s.GetAnswer("/controller" + route).body; }

    Oru::Testing::TemporaryFolder folder{"icon-query"};
    const std::string path = (folder.Path() / "oled.pack").string();
    Oru::Testing::RecordingLogger logger;
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    // Declared last because it is built from the logger, the modules and the path, so it is also
    // destroyed before them.
    IconQuery query{&logger, s.factory, modules, path};
};

} // namespace

TEST(IconQueryDefaultsTest, DefaultPack)
{
    EXPECT_STREQ("/usr/share/oled.pack", IconQuery::DefaultPackPath);
}

TEST_F(IconQueryTest, NoPackAnswersEmptyLists)
{
    // AddRoutes reads the pack itself. Here no file exists at `path`, which is neither an error
    // nor worth a log record.
    query.AddRoutes(*s.server, "/controller");
    const HttpAnswer list = s.GetAnswer("/controller/iconsList");
    EXPECT_EQ("HTTP/1.1 200 OK", list.statusLine);
    EXPECT_THAT(list.headers, Contains("Content-Type: text/plain"));
    EXPECT_EQ("", list.body);
    const HttpAnswer names = s.GetAnswer("/controller/iconsNames");
    EXPECT_THAT(names.headers, Contains("Content-Type: application/json"));
    EXPECT_EQ(EmptyNames, names.body);
    EXPECT_EQ(EmptyIcons, Body("/iconNameValue"));
    EXPECT_TRUE(logger.Records().empty());
    EXPECT_EQ("Undefined", GetIconName(212));
}

TEST_F(IconQueryTest, PackAtSectorThreeNamesIdsFromTen)
{
    // The icon sector decides the first id: sector 3 starts at 10, sector 2 at 0. The ids below
    // the start keep their built-in names.
    Write(Pack(3, {"Cam1", "Cam2", "Aux"}));
    query.AddRoutes(*s.server, "/controller");
    // This listing keeps pack order, Aux last, while iconsNames below is sorted by name and puts
    // Aux first.
    EXPECT_EQ("{\n\"_type\": \"icons\",\n\"items\": [\n{\"Cam1\": 10},\n{\"Cam2\": 11},\n{\"Aux\": 12}\n]}\n",
              Body("/iconNameValue"));
    EXPECT_EQ("{\n\"_type\": \"iconsNames\",\n\"items\": [\n\"Aux\",\n\"Cam1\",\n\"Cam2\"\n]}\n", Body("/iconsNames"));
    EXPECT_EQ("Cam1 10\nCam2 11\nAux 12\n", Body("/iconsList"));
    EXPECT_EQ("empty", GetIconName(0));
    EXPECT_EQ(IconHelper::GetString(9), GetIconName(9));
    EXPECT_EQ("Cam1", GetIconName(10));
    EXPECT_EQ(IconHelper::GetString(13), GetIconName(13));
    EXPECT_EQ(12, GetIconIndex(std::string("Aux")));
    EXPECT_EQ(-1, GetIconIndex(std::string("empty")));
    // Exactly one summary is expected after AddRoutes and three requests, so serving the lists
    // logs no further one. The byte count is the sectors times 4096: 2 * 4096 = 8192.
    EXPECT_EQ((std::vector<std::string>{"Oleds 1.2.3.4, 3 icons at sector 3, 0 screens, 2 sectors, 8192 bytes"}),
              logger.MessagesAt(Level::Debug));
}

TEST_F(IconQueryTest, PackAtSectorTwoNamesFromZero)
{
    std::vector<std::string> names;
    for (int k = 0; k < 25; ++k)
        names.push_back("P" + std::to_string(k));
    PackLayout layout = Pack(2, names);
    layout.screensCount = 1;
    Read(layout);
    EXPECT_EQ("P0", GetIconName(0));
    EXPECT_EQ("P24", GetIconName(24));
    // The pack's 25 names take ids 0 to 24, so id 25 is the first to fall back to a built-in name.
    EXPECT_EQ(IconHelper::GetString(25), GetIconName(25));
    EXPECT_EQ((std::vector<std::string>{"Oleds 1.2.3.4, 25 icons at sector 2, 1 screens, 6 sectors, 24576 bytes"}),
              logger.MessagesAt(Level::Debug));
}

TEST_F(IconQueryTest, SummaryOnlyAtDebug)
{
    // The level silences only the summary; the tables are still published, as the name of id 0
    // shows.
    logger.SetLevel(Level::Info);
    Read(Pack(2, {"Cam1"}));
    EXPECT_EQ("Cam1", GetIconName(0));
    EXPECT_TRUE(logger.Records().empty());
}

TEST_F(IconQueryTest, RepeatedNameIsListedOnceWithItsLaterId)
{
    Read(Pack(2, {"Cam", "Aux", "Cam"}));
    query.AddRoutes(*s.server, "/controller");
    // iconsNames comes from the name map, where Cam is one entry. iconsList walks the pack and
    // shows both, with ids 0 and 2.
    EXPECT_EQ("{\n\"_type\": \"iconsNames\",\n\"items\": [\n\"Aux\",\n\"Cam\"\n]}\n", Body("/iconsNames"));
    EXPECT_EQ("Cam 0\nAux 1\nCam 2\n", Body("/iconsList"));
    EXPECT_EQ(2, GetIconIndex(std::string("Cam")));
}

// Names come from a file: a quote, a backslash, a control character or bytes
// that are no UTF-8 must leave both JSON answers valid, with the name in them.
TEST_F(IconQueryTest, NamesFromThePackAreEscaped)
{
    // The fourth name ends in two bytes that cannot occur in UTF-8; the last one ends in a valid
    // two-byte character.
    Write(Pack(2, {"say \"hi\"", "back\\slash", "tab\there", "bad\xff\xfe", "Cam\xc3\xa9"}));
    query.AddRoutes(*s.server, "/controller");
    for (const std::string route : {"/iconsNames", "/iconNameValue"}) {
        SCOPED_TRACE(route);
        const std::string body = Body(route);
        std::string errors;
        ASSERT_TRUE(Oru::Testing::IsStrictJson(body, &errors)) << errors << body;
        EXPECT_TRUE(Oru::Testing::IsValidUtf8(body)) << body;
        EXPECT_THAT(body, HasSubstr("say \\\"hi\\\""));
        EXPECT_THAT(body, HasSubstr("back\\\\slash"));
        EXPECT_THAT(body, HasSubstr("tab\\there"));
        // Ordinary names keep their bytes, UTF-8 included.
        EXPECT_THAT(body, HasSubstr("Cam\xc3\xa9"));
    }
    // Each invalid byte becomes its own replacement character, so "bad" is followed by two of
    // them, and ids still count in pack order from 0.
    EXPECT_EQ("{\n\"_type\": \"icons\",\n\"items\": [\n{\"say \\\"hi\\\"\": 0},\n{\"back\\\\slash\": 1},\n"
              "{\"tab\\there\": 2},\n{\"bad\\ufffd\\ufffd\": 3},\n{\"Cam\xc3\xa9\": 4}\n]}\n",
              Body("/iconNameValue"));
}

// A second reading must not append its names after the first table.
TEST_F(IconQueryTest, EveryReadingStartsFromEmptyTables)
{
    Read(Pack(2, {"X", "Y", "Z"}));
    Read(Pack(2, {"W"}));
    EXPECT_EQ("W", GetIconName(0));
    // Id 1 would be "Y" if anything of the first pack were left; the built-in name shows that the
    // table now ends after W.
    EXPECT_EQ("empty_Selected", GetIconName(1));
    EXPECT_EQ(1u, GetIconNameTables()->idToName.size());
    EXPECT_EQ(-1, GetIconIndex(std::string("X")));
}

TEST_F(IconQueryTest, MissingOrShortFileKeepsTheTables)
{
    Read(Pack(2, {"Cam1"}));
    const auto before = GetIconNameTables();
    logger.Clear();
    std::vector<uint8_t> sector = Oru::Testing::HeaderSector(Pack(2, {"Other"}));
    // One byte short of a full header sector is enough for the file to be ignored without a log
    // record, just like a missing one.
    sector.pop_back();
    Oru::Testing::WriteBytes(path, sector);
    query.ReadOledPack();
    // Equal pointers mean that nothing was published at all, not merely that equal names were
    // published again.
    EXPECT_EQ(before, GetIconNameTables());
    // A second query on another path still works on the same process-wide tables, so its failed
    // reading could have replaced them.
    IconQuery missing(&logger, s.factory, modules, (folder.Path() / "none.pack").string());
    missing.ReadOledPack();
    EXPECT_EQ(before, GetIconNameTables());
    EXPECT_TRUE(logger.Records().empty());
}

TEST_F(IconQueryTest, RejectedHeaderIsLoggedAndKeepsTheTables)
{
    Read(Pack(2, {"Cam1"}));
    const auto before = GetIconNameTables();
    const struct
    {
        const char* name;
        PackLayout layout;
        const char* message;
    } cases[] = {
        {"SectorBelowTwo", Pack(1, {"A"}), "icons sector 1 is outside 2..23"},
        {"SectorPastTheBuiltInNames", Pack(24, {"A"}), "icons sector 24 is outside 2..23"},
        {"FormatVersion", [] { PackLayout l = Pack(2, {"A"}); l.headerVersion = 0x00050200; return l; }(),
         "0.5.2.0/0.5.1.0"},
    };
    for (const auto& c : cases) {
        logger.Clear();
        Read(c.layout);
        EXPECT_EQ(before, GetIconNameTables()) << c.name;
        const auto messages = logger.Messages();
        EXPECT_FALSE(messages.empty()) << c.name;
        // EXPECT_FALSE above does not end the test, and front() on an empty vector is undefined,
        // hence the fallback to "".
        EXPECT_THAT(messages.empty() ? "" : messages.front(), HasSubstr(c.message)) << c.name;
    }
    // The file on disk is now the last rejected pack, and AddRoutes reads it once more, yet the
    // list still comes from the first, accepted one.
    query.AddRoutes(*s.server, "/controller");
    EXPECT_EQ("Cam1 0\n", Body("/iconsList"));
}

// A name that runs past the used bytes ends the reading: the names before it
// are named by id, the name map stays, and the listings in pack order fail.
TEST_F(IconQueryTest, NameRunningPastTheUsedBytes)
{
    Read(Pack(2, {"Old"}));
    PackLayout layout = Pack(3, {"Cam1", "LongName"});
    layout.overrideUsedBytes = true;
    // Cam1 takes five bytes, so it fits below the end of 8 named in the message. The eight
    // characters of LongName start after it and cannot.
    layout.usedBytes = 7;
    logger.Clear();
    Read(layout);
    EXPECT_THAT(logger.Messages(), Contains(HasSubstr("PreCondition i + length <= end 8")));
    EXPECT_EQ("Cam1", GetIconName(10));
    // Ten built-in names for sector 3 plus Cam1; LongName left no entry.
    EXPECT_EQ(11u, GetIconNameTables()->idToName.size());
    // The two tables disagree after such a reading: ids follow the new pack, while names still map
    // to the old one. iconsNames therefore lists Old, and the two routes that walk the pack answer
    // 400 with the reading's message.
    EXPECT_EQ(0, GetIconIndex(std::string("Old")));
    EXPECT_EQ(-1, GetIconIndex(std::string("Cam1")));

    query.AddRoutes(*s.server, "/controller");
    EXPECT_EQ("{\n\"_type\": \"iconsNames\",\n\"items\": [\n\"Old\"\n]}\n", Body("/iconsNames"));
    for (const char* route : {"/controller/iconNameValue", "/controller/iconsList"}) {
        const HttpAnswer answer = s.GetAnswer(route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << route;
        EXPECT_THAT(answer.body, HasSubstr("PreCondition i + length <= end 8")) << route;
    }
}

// A used-bytes word past the name array must not make any read leave it.
TEST_F(IconQueryTest, UsedBytesAreClampedToTheNameArray)
{
    PackLayout layout = Pack(2, {"Cam1"});
    layout.overrideUsedBytes = true;
    // The largest 32-bit value. The reading stops at the array's 3552 bytes: Cam1 uses 5, and the
    // other 3547 zero bytes give one empty name each, 3548 entries in all.
    layout.usedBytes = 0xFFFFFFFF;
    Read(layout);
    const auto tables = GetIconNameTables();
    // Cam1, then every zero byte up to the end of the array as an empty name.
    EXPECT_EQ(1u + (3552u - 5u), tables->idToName.size());
    EXPECT_EQ("Cam1", GetIconName(0));
    // An empty name from the pack is still an entry, so it hides the built-in name of id 1.
    EXPECT_EQ("", GetIconName(1));
}

TEST_F(IconQueryTest, RemoveKeepsTheTables)
{
    Write(Pack(2, {"Cam1"}));
    query.AddRoutes(*s.server, "");
    for (const char* uri : {"/iconsNames", "/iconNameValue", "/iconsList"})
        EXPECT_TRUE(s.server->HasUri(uri)) << uri;
    // Remove takes away only the URIs; the names that AddRoutes read stay published for the rest
    // of the process.
    query.Remove(*s.server, "");
    for (const char* uri : {"/iconsNames", "/iconNameValue", "/iconsList"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
    EXPECT_EQ("Cam1", GetIconName(0));
}

// A reading publishes whole tables: a request served meanwhile lists one table or the other, never a mixture.
TEST_F(IconQueryTest, ReadingWhileServedAnswersOneWholeTable)
{
    const std::string otherPath = (folder.Path() / "other.pack").string();
    Oru::Testing::WriteBytes(otherPath, Oru::Testing::PackBytes(Pack(3, {"Other1", "Other2"})));
    // Both queries publish to the same tables, so the routes of `query` also list what `other` has
    // read. The packs differ in names, count and first id, which makes any mixture visible in the
    // body.
    IconQuery other(nullptr, s.factory, modules, otherPath);
    Write(Pack(2, {"Cam1", "Cam2", "Cam3"}));
    query.AddRoutes(*s.server, "/controller");

    // Keeps the readings going until the client has its last answer, so that requests and
    // publishing overlap.
    std::atomic<bool> done{false};
    // Filled by the client thread alone and looked at only after the join, so it needs no lock.
    std::vector<std::string> bodies;
    std::thread client([&] {
        for (int i = 0; i < 50; ++i)
            bodies.push_back(Body("/iconsList"));
        done.store(true);
    });
    // The readings alternate, starting with `other`, so that the published table keeps changing
    // between the two packs.
    for (int i = 0; !done.load(); ++i)
        (i % 2 == 0 ? other : query).ReadOledPack();
    client.join();

    for (const std::string& body : bodies)
        EXPECT_THAT(body, ::testing::AnyOf("Cam1 0\nCam2 1\nCam3 2\n", "Other1 10\nOther2 11\n"));
}
