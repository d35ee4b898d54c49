// The operation routes on a loopback server over modules of the fake bus and an OLED pack's names, byte for byte.
#include "Oru/DevireController/TestDriver/Operations/OperationQuery.h"

#include "support/FakePanel.h"
#include "support/OledPackBytes.h"
#include "support/RouteAnswers.h"
#include "support/TemporaryFolder.h"
#include "support/WebServerUnderTest.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/IconQuery.h"
#include "Oru/DevireController/TestDriver/Operations/KeyNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::IconButtonsFeature;
using Features::KeysFeature;
using Oru::Testing::HttpAnswer;

// Ids 0 to 8 from a pack at sector 2; "Say\"hi" holds a quote that JSON must escape.
const std::vector<std::string> PackNames = {"empty", "empty_Selected", "Play", "Play_Selected", "Say\"hi",
                                            "Say_Selected", "emptyish", "x", "Stop"};

// The member order matters: packPath is built from folder, and icons takes packPath. The icons
// object gets no routes here; it reads the pack, and the names reach the operation routes without
// query being handed that object.
class OperationQueryTest : public Oru::Testing::SharedWebServerTest
{
protected:
    void SetUp() override
    {
        Oru::Testing::PackLayout layout;
        // The count is taken from the list, so a name added to PackNames needs no second change
        // here.
        layout.iconsCount = static_cast<uint32_t>(PackNames.size());
        layout.names = PackNames;
        // The file must be complete before ReadOledPack runs, and the names must be read before a
        // request asks for them.
        Oru::Testing::WriteBytes(packPath, Oru::Testing::PackBytes(layout));
        icons.ReadOledPack();
        query.AddRoutes(*s.server, "/controller");
    }

    // Keys 5 and 6 show Play and its selected form over the ids 0 and 100
    // that are never listed; key 8 shows two icons; the other icon keys none.
    void ShowIcons(IconButtonsFeature& buttons) const
    {
        buttons.SetTopIcon(5, 2, 2);
        buttons.SetTopIcon(6, 3, 3);
        buttons.SetBottomIcon(6, 100, 100);
        buttons.SetTopIcon(8, 4, 4);
        buttons.SetBottomIcon(8, 8, 8);
    }

    // The quoted key names of keys from..to - 1, each followed by ",\n".
    static std::string KeyItems(const Module& module, int from, int to)
    {
        std::string items;
        // Key names go in without escaping, so this helper suits keys whose names need none. The
        // result ends in a separator: a caller appends another item or cuts the last two
        // characters.
        for (int key = from; key < to; ++key)
            items += "\"" + GetKeyName(module.Get<KeysFeature>(), key) + "\",\n";
        return items;
    }

    HttpAnswer Get(const std::string& route) const { return s.GetAnswer("/controller" + route); }
    std::string Body(const std::string& route) const { return Get(route).body; }

    Oru::Testing::TemporaryFolder folder{"operation-query"};
    const std::string packPath = (folder.Path() / "oled.pack").string();
    Oru::Testing::FakePanel panel;
    Modules modules{panel.controller};
    IconQuery icons{nullptr, s.factory, modules, packPath};
    OperationQuery query{nullptr, s.factory, modules};
};

// Selected variants and names beginning with "empty" are left out.
TEST_F(OperationQueryTest, OperationsNames)
{
    // No module is added, so the names come from the pack alone. Of the ids 0 to 8, "emptyish" at
    // 6 falls to its beginning, and "x" at the odd id 7 is absent although its name does not end
    // in "_Selected"; 2, 4 and 8 remain. Plain text leaves the quote unescaped.
    const HttpAnswer answer = Get("/operationsNames");
    EXPECT_EQ("text/plain", Oru::Testing::ContentType(answer));
    EXPECT_EQ("Play\nSay\"hi\nStop\n", answer.body);
}

// The pack's names alone give no operations: this list is built from the keys of modules, unlike
// the names route.
TEST_F(OperationQueryTest, NoModules)
{
    EXPECT_EQ("{\n\"_type\": \"operations\",\n\"items\": [\n\n]\n}", Body("/operations"));
    EXPECT_EQ("application/json", Oru::Testing::ContentType(Get("/operations")));
}

// Plain keys by key name, icon keys by their icons' plain names, ids 0 and
// 100 never; one list across the modules; modules without buttons skipped.
TEST_F(OperationQueryTest, OperationsOfEveryModule)
{
    const std::shared_ptr<Module> narrow = panel.Add(ModuleType::B_7Buttons);
    panel.Add(ModuleType::D_Jog);
    const std::shared_ptr<Module> special = panel.Add(ModuleType::E_10Buttons);
    // Icons are set on the first module alone, so the special one lists its ten keys by their key
    // names.
    ShowIcons(narrow->Get<IconButtonsFeature>());

    // "Play" appears twice because repeats are kept: key 5 shows id 2, and key 6 shows id 3, the
    // selected form, which is listed under its plain name. Key 8 gives two items, its top icon
    // before its bottom one.
    const std::string narrowItems = KeyItems(*narrow, 0, 5) + "\"Play\",\n\"Play\",\n\"Say\\\"hi\",\n\"Stop\"";
    std::string specialItems = KeyItems(*special, 0, 10);
    // Nothing follows the last key, so its comma and newline are cut off.
    specialItems.resize(specialItems.size() - 2);

    // The list over all modules has no "module" member; the documents of one module below carry it
    // with the full name, also when the query is just "S".
    EXPECT_EQ("{\n\"_type\": \"operations\",\n\"items\": [\n" + narrowItems + ",\n" + specialItems + "\n]\n}",
              Body("/operations"));
    EXPECT_EQ("{\n\"_type\": \"operations\",\n\"module\": \"F5-W7\",\n\"items\": [\n" + narrowItems + "\n]\n}",
              Body("/operations?F5-W7"));
    EXPECT_EQ("{\n\"_type\": \"operations\",\n\"module\": \"SpecialKeys\",\n\"items\": [\n" + specialItems + "\n]\n}",
              Body("/operations?S"));
}

// A top icon gives an even location, a bottom icon an odd one; the key index is half of it.
TEST_F(OperationQueryTest, OperationFindsItsKey)
{
    const std::shared_ptr<Module> narrow = panel.Add(ModuleType::B_7Buttons);
    ShowIcons(narrow->Get<IconButtonsFeature>());
    const std::string key5 = GetKeyName(narrow->Get<KeysFeature>(), 5);
    const std::string key8 = GetKeyName(narrow->Get<KeysFeature>(), 8);
    const std::string key2 = GetKeyName(narrow->Get<KeysFeature>(), 2);

    // Key 6 shows Play as well, at location 12, but the first match answers: key 5, top icon, 2 *
    // 5 = 10. An even location puts "Shift+" before the key name.
    EXPECT_EQ("{\n\"_type\": \"operation\",\n\"name\": \"Play\",\n\"module\": \"F5-W7\",\n\"keyIndex\": \"5\",\n"
              "\"key\": \"Shift+" + key5 + "\",\n\"location\": \"10\"\n}\n",
              Body("/operation?Play"));
    // Stop is the bottom icon of key 8: 2 * 8 + 1 = 17, and halving 17 gives key 8 again. The odd
    // location carries no "Shift+".
    EXPECT_EQ("{\n\"_type\": \"operation\",\n\"name\": \"Stop\",\n\"module\": \"F5-W7\",\n\"keyIndex\": \"8\",\n"
              "\"key\": \"" + key8 + "\",\n\"location\": \"17\"\n}\n",
              Body("/operation?Stop"));
    // The same key through its top icon gives 16 and "Shift+". The request holds the bare quote,
    // and the answer has it escaped.
    EXPECT_EQ("{\n\"_type\": \"operation\",\n\"name\": \"Say\\\"hi\",\n\"module\": \"F5-W7\",\n\"keyIndex\": \"8\",\n"
              "\"key\": \"Shift+" + key8 + "\",\n\"location\": \"16\"\n}\n",
              Body("/operation?Say\"hi"));
    // A key without icons is found by its key name and answers like a top icon: key 2 gives
    // location 4 with "Shift+".
    EXPECT_EQ("{\n\"_type\": \"operation\",\n\"name\": \"" + key2 +
                  "\",\n\"module\": \"F5-W7\",\n\"keyIndex\": \"2\",\n"
              "\"key\": \"Shift+" + key2 + "\",\n\"location\": \"4\"\n}\n",
              Body("/operation?" + key2));
}

TEST_F(OperationQueryTest, RefusedQueries)
{
    // The jog has no buttons. The list over all modules skips such a module, but asking for it by
    // name is an error.
    panel.Add(ModuleType::D_Jog);
    const struct
    {
        const char* route;
        const char* message;
    } cases[] = {
        {"/operation?Nope", "PreCondition found -> Button not found Nope"},
        {"/operation", "PreCondition found -> Button not found "},
        {"/operations?Nope", "PreCondition found != nullptr -> Module not found Nope"},
        {"/operations?Jog", "no buttons on Jog"},
    };
    // A missing query makes the operation route search for an empty name, so its message ends in a
    // blank; the operations route without a query lists all modules instead.
    for (const auto& c : cases) {
        const HttpAnswer answer = Get(c.route);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", answer.statusLine) << c.route;
        EXPECT_EQ(c.message, Oru::Testing::ErrorMessage(answer)) << c.route;
    }
}

// Documents printed at the same time must each count their own items.
TEST_F(OperationQueryTest, ConcurrentDocumentsKeepTheirOwnSeparators)
{
    // One module with icon keys and one with plain keys bring both kinds of item, and the step
    // from module to module, into the document being compared.
    ShowIcons(panel.Add(ModuleType::B_7Buttons)->Get<IconButtonsFeature>());
    panel.Add(ModuleType::E_10Buttons);
    const std::string all = Body("/operations");
    std::vector<std::thread> clients;
    // One counter per client avoids a lock. The joins come before the comparison, as the threads
    // write to this vector and use the reference text by reference.
    std::vector<int> wrong(4, 0);
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            for (int k = 0; k < 20; ++k)
                wrong[c] += Body("/operations") != all;
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

TEST_F(OperationQueryTest, RemoveTakesTheThreeRoutes)
{
    // Remove gets the same prefix as AddRoutes in SetUp; without it the full paths checked below
    // would not match.
    query.Remove(*s.server, "/controller");
    for (const char* uri : {"/controller/operationsNames", "/controller/operations", "/controller/operation"})
        EXPECT_FALSE(s.server->HasUri(uri)) << uri;
}

TEST(OperationNameTest, SelectedIdsNameTheirPlainIcon)
{
    // This test reads no pack, so it compares the two ids with each other instead of expecting a
    // fixed name: 5 is the selected form of 4.
    EXPECT_EQ(GetOperationName(4), GetOperationName(5));
    std::ostringstream location;
    LogIconLocation(location, 17);
    // The number is printed as a quoted string and without a comma, which fits its place as the
    // last member of the operation document.
    EXPECT_EQ("\"location\": \"17\"\n", location.str());
}

} // namespace
