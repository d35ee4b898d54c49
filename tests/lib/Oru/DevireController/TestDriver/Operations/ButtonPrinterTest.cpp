// The button printer over protocol modules of the fake bus: attributes chosen by the options, the filters and the inputs.
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"

#include "support/FakePanel.h"

#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/Tessolan/Features/Lever.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::IconButtonsFeature;
using Features::KeyState;
using Features::SystemColor;

Features::ColorRgb Of(SystemColor color)
{
    return Features::SystemPalette::GetInstance()[color];
}

// The "name" values of a text, in order.
std::vector<std::string> Names(const std::string& text)
{
    static const std::string key = "\"name\": \"";
    std::vector<std::string> names;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        const std::size_t end = text.find('"', at);
        if (end == std::string::npos)
            break;
        names.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// A 15-key module (F1 to F5 without icons, then F to J and A to E with
// icons): F1 Released, F2 JustPressed, F3 Hold, F4 JustReleased, F5 Unknown;
// A (key 10) Hold, red blinking to off, top icon PLAY; B (key 11) Released,
// only a bottom icon; the other icon buttons show none.
class ButtonPrinterTest : public ::testing::Test
{
protected:
    ButtonPrinterTest()
    {
        Bring(0, KeyState::Released);
        Bring(1, KeyState::JustPressed);
        Bring(2, KeyState::Hold);
        Bring(3, KeyState::JustReleased);
        Bring(10, KeyState::Hold);
        Bring(11, KeyState::Released);
        module->Get<Features::ILedsFeature>().Set(10, Of(SystemColor::Red), Of(SystemColor::Black));
        buttons.SetTopIcon(10, 130, 130);
        buttons.SetBottomIcon(11, 131, 131);
    }

    // Feeds the reports that take a key from Unknown to `state` through the key-state machine.
    void Bring(int key, KeyState state)
    {
        if (state != KeyState::Released)
            keys.SetState(*module, key, KeyState::JustPressed);
        if (state == KeyState::Hold || state == KeyState::JustReleased || state == KeyState::Released)
            keys.SetState(*module, key, state);
        ASSERT_EQ(state, keys.GetStates()[static_cast<std::size_t>(key)]);
    }

    // One item of key `index` under the option text, on the defaults otherwise.
    std::string Item(const std::string& options, int index)
    {
        printer.SetDefaultOptions();
        EXPECT_TRUE(printer.TryParse(options));
        printer.Clear();
        std::ostringstream os;
        printer.Log(os, buttons, index);
        return os.str();
    }

    // The names of the listed buttons under the option text.
    std::vector<std::string> Listed(const std::string& options)
    {
        printer.SetDefaultOptions();
        EXPECT_TRUE(printer.TryParse(options));
        std::ostringstream os;
        printer.Log(os, buttons);
        return Names(os.str());
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> module = panel.Add(ModuleType::A_10Buttons);
    Features::KeysFeature& keys = module->Get<Features::KeysFeature>();
    IconButtonsFeature& buttons = module->Get<IconButtonsFeature>();
    ButtonPrinter printer;
};

struct ItemCase
{
    const char* name;
    const char* options;
    int index;
    const char* item;
};

} // namespace

// Each attribute is opened by its own separator, never before the first one,
// whichever options choose it; the index is an unquoted number.
TEST_F(ButtonPrinterTest, AttributesChosenByTheOptions)
{
    const ItemCase cases[] = {
        {"defaults", "", 10,
         "{\n\"name\": \"A\",\n\"state\": \"Hold\",\n\"color\": \"Red\",\n\"blink\": \"Off\",\n"
         "\"topIndex\": 130,\n\"top\": \"PLAY\"\n}"},
        {"a master key has no icon attributes", "", 0, "{\n\"name\": \"F1\",\n\"state\": \"Released\",\n\"color\": \"Off\"\n}"},
        {"bottom icon only", "", 11,
         "{\n\"name\": \"B\",\n\"state\": \"Released\",\n\"color\": \"Off\",\n"
         "\"bottomIndex\": 131,\n\"bottom\": \"PLAY_Selected\"\n}"},
        {"index", "keyIndex=1", 10,
         "{\n\"name\": \"A\",\n\"index\": 10,\n\"state\": \"Hold\",\n\"color\": \"Red\",\n\"blink\": \"Off\",\n"
         "\"topIndex\": 130,\n\"top\": \"PLAY\"\n}"},
        {"index alone", "keyName=0,keyIndex=1,state=0,color=0,iconIndex=0,iconName=0", 3, "{\n\"index\": 3\n}"},
        {"type first", "_type=1,iconIndex=0", 10,
         "{\n\"_type\": \"button\",\n\"name\": \"A\",\n\"state\": \"Hold\",\n\"color\": \"Red\",\n"
         "\"blink\": \"Off\",\n\"top\": \"PLAY\"\n}"},
        {"icons only", "keyName=0,keyState=0,ledColor=0", 10, "{\n\"topIndex\": 130,\n\"top\": \"PLAY\"\n}"},
        {"icon name only", "keyName=0,state=0,color=0,iconIndex=0", 10, "{\n\"top\": \"PLAY\"\n}"},
        {"aliases off", "state=0,color=0,iconName=0", 10, "{\n\"name\": \"A\",\n\"topIndex\": 130\n}"},
        {"type alone writes nothing", "_type=1,keyName=0,state=0,color=0,iconIndex=0,iconName=0", 10, ""},
        {"an icon button without an icon", "", 12, ""},
        {"shown when enabled is off", "enabled=0", 12, "{\n\"name\": \"C\",\n\"state\": \"Unknown\",\n\"color\": \"Off\"\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item, Item(c.options, c.index));
    }
}

// A state byte outside the five states is named as Unknown, not left empty.
TEST_F(ButtonPrinterTest, StateAboveFourIsUnknown)
{
    keys.SetValue(*module, 4, 7);
    EXPECT_EQ("{\n\"name\": \"F5\",\n\"state\": \"Unknown\",\n\"color\": \"Off\"\n}", Item("", 4));
}

struct FilterCase
{
    const char* name;
    const char* options;
    std::vector<std::string> listed;
};

// Catches a released filter that wins over pressed, a state filter that
// lets keys without a state through, and an icon filter on master keys.
TEST_F(ButtonPrinterTest, FiltersChooseTheListedButtons)
{
    const FilterCase cases[] = {
        {"defaults: masters and icon buttons with an icon", "", {"F1", "F2", "F3", "F4", "F5", "A", "B"}},
        {"enabled off", "enabled=0", {"F1", "F2", "F3", "F4", "F5", "F", "G", "H", "I", "J", "A", "B", "C", "D", "E"}},
        {"no icon options: no icon filter", "iconIndex=0,iconName=0",
         {"F1", "F2", "F3", "F4", "F5", "F", "G", "H", "I", "J", "A", "B", "C", "D", "E"}},
        {"pressed", "pressed=1", {"F2", "F3", "A"}},
        {"released", "released=1", {"F1", "F4", "B"}},
        {"pressed wins over released", "pressed=1,released=1", {"F2", "F3", "A"}},
        {"released without icon filter", "released=1,enabled=0", {"F1", "F4", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.listed, Listed(c.options));
    }
}

// Items of one list are separated, and a new list starts without a separator.
TEST_F(ButtonPrinterTest, ItemsAndListsAreSeparated)
{
    printer.TryParse("pressed=1,state=0,color=0,iconIndex=0,iconName=0,_type=1");
    std::ostringstream os;
    printer.BeginList(os, "first");
    printer.Log(os, buttons);
    printer.EndList(os);
    printer.BeginList(os, "second");
    printer.Log(os, buttons, 1);
    printer.EndList(os);
    EXPECT_EQ("\"_type\": \"first\",\n\"items\": [\n"
              "{\n\"_type\": \"button\",\n\"name\": \"F2\"\n},\n"
              "{\n\"_type\": \"button\",\n\"name\": \"F3\"\n},\n"
              "{\n\"_type\": \"button\",\n\"name\": \"A\"\n}\n]\n"
              "\"_type\": \"second\",\n\"items\": [\n"
              "{\n\"_type\": \"button\",\n\"name\": \"F2\"\n}\n]\n",
              os.str());
}

namespace {

// A lever module and a jog-dial module of the fake bus.
class InputsTest : public ::testing::Test
{
protected:
    std::string Inputs(const Module& m, bool brief)
    {
        std::ostringstream os;
        if (brief)
            printer.LogInputsBrief(os, m);
        else
            printer.LogInputs(os, m);
        return os.str();
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    ButtonPrinter printer;
};

} // namespace

// The lever part ends in a separator before the key list; the dial part has none.
TEST_F(InputsTest, LeverModule)
{
    auto& position = dynamic_cast<Tessolan::Features::Lever&>(lever->Get<Features::LeverFeature>());
    position.SetValue(*lever, 0, 40);
    const std::string value = std::to_string(position.GetValue());
    lever->Get<Features::KeysFeature>().SetState(*lever, 1, KeyState::JustPressed);
    EXPECT_EQ("{\n\"module\": \"Lever-5x1\",\n\"lever\": " + value +
                  ",\n\"items\": [\n"
                  "{\n\"name\": \"L1\",\n\"state\": \"Unknown\"},\n"
                  "{\n\"name\": \"L2\",\n\"state\": \"JustPressed\"},\n"
                  "{\n\"name\": \"L3\",\n\"state\": \"Unknown\"},\n"
                  "{\n\"name\": \"L4\",\n\"state\": \"Unknown\"},\n"
                  "{\n\"name\": \"L5\",\n\"state\": \"Unknown\"}\n]\n}",
              Inputs(*lever, false));
    EXPECT_EQ("{\n\"module\": \"Lever-5x1\",\n\"lever\": " + value + ",\n\"keys\": \"?P???\"\n}",
              Inputs(*lever, true));
}

TEST_F(InputsTest, KeyListHonoursTheKeyOptions)
{
    printer.TryParse("_type=1,keyName=0,keyIndex=1,state=0");
    EXPECT_EQ("{\n\"module\": \"Lever-5x1\",\n\"lever\": 0,\n\"_type\": \"keys\",\n\"items\": [\n"
              "{\n\"index\": 0},\n{\n\"index\": 1},\n{\n\"index\": 2},\n{\n\"index\": 3},\n{\n\"index\": 4}\n]\n}",
              Inputs(*lever, false));
}

// The brake attribute is there only while the dial reports braking.
TEST_F(InputsTest, JogModule)
{
    auto& dial = dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>());
    EXPECT_EQ("{\n\"module\": \"Jog\",\n\"dial\": 0}", Inputs(*jog, false));
    EXPECT_EQ("{\n\"module\": \"Jog\",\n\"dial\": 0\n}", Inputs(*jog, true));
    dial.SetValue(-3, true);
    ASSERT_EQ(-3, dial.GetValue());
    EXPECT_EQ("{\n\"module\": \"Jog\",\n\"dial\": -3,\n\"brake\": \"true\"}", Inputs(*jog, false));
    EXPECT_EQ("{\n\"module\": \"Jog\",\n\"dial\": -3,\n\"brake\": \"true\"\n}", Inputs(*jog, true));
    dial.SetValue(2, false);
    EXPECT_EQ("{\n\"module\": \"Jog\",\n\"dial\": 2}", Inputs(*jog, false));
}
