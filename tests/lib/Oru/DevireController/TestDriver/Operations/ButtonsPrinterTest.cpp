// The buttons printer's documents over the fake bus's modules: all buttons, one module, one button, the inputs.
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"

#include "support/ExceptionText.h"
#include "support/FakePanel.h"
#include "support/RecordingModule.h"

#include "Oru/DevireController/DevireControllerException.h"
#include "Oru/DevireController/Features/IconButtonsFeature.h"
#include "Oru/DevireController/Features/KeysFeature.h"
#include "Oru/DevireController/Features/LedsFeature.h"
#include "Oru/DevireController/Features/OledFeature.h"
#include "Oru/DevireController/Features/SystemPalette.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/Tessolan/Features/Dial.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonPrinter.h"
#include "Oru/DevireController/TestDriver/Operations/IconNames.h"
#include "Oru/DevireController/TestDriver/Operations/Modules.h"
#include "Oru/Wy/Core/Exception.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Oru::DevireController;
using Features::IconButtonsFeature;
using Features::KeyState;
using Features::SystemColor;
using Oru::Testing::WhatOf;
using PreCondition = Oru::Wy::Core::Exception::PreCondition;

Features::ColorRgb Of(SystemColor color)
{
    return Features::SystemPalette::GetInstance()[color];
}

std::vector<std::string> Names(const std::string& text)
{
    static const std::regex name("\"name\": \"([^\"]*)\"");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

bool IsJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

// Icon buttons on every key but the first, each key showing its own OLED
// button: a layout in which exactly one key has no display.
class IconsFromKeyOne : public IconButtonsFeature
{
public:
    using IconButtonsFeature::IconButtonsFeature;
    int GetFirstIconButton() const override { return 1; }
};

// Feeds the reports that take a key from Unknown to `state`.
void Bring(Module& module, int key, KeyState state)
{
    auto& keys = module.Get<Features::KeysFeature>();
    if (state != KeyState::Released)
        keys.SetState(module, key, KeyState::JustPressed);
    if (state == KeyState::Hold || state == KeyState::JustReleased || state == KeyState::Released)
        keys.SetState(module, key, state);
}

} // namespace

// The buttons document of one module, byte for byte: F1 released and off,
// A held, red blinking to off, showing PLAY on top; the other icon buttons
// show no icon and are left out.
TEST(ButtonsPrinterDocumentTest, OneModuleThroughToString)
{
    const ButtonsUpdatedCallback onButtonsUpdated = [](const Module&) {};
    auto keys = std::make_shared<Features::KeysFeature>(15);
    auto leds = std::make_shared<Features::LedsFeature>(Features::SystemPalette::GetInstance(), 15, 15);
    auto oled = std::make_shared<Features::OledFeature>(30, 0);
    auto buttons = std::make_shared<IconsFromKeyOne>(keys, leds, oled);
    auto module = Oru::Testing::RecordingModule::Create(ModuleType::A_10Buttons, onButtonsUpdated,
                                                        [&](Oru::Testing::RecordingModule& m) {
                                                            m.AddFeature(keys);
                                                            m.AddFeature(leds);
                                                            m.AddFeature(oled);
                                                            m.AddFeature(buttons);
                                                        });
    module->AddFeatures(nullptr, nullptr);
    Bring(*module, 0, KeyState::Released);
    Bring(*module, 10, KeyState::Hold);
    leds->Set(10, Of(SystemColor::Red), Of(SystemColor::Black));
    buttons->SetTopIcon(10, 130, 130);

    Oru::Testing::FakePanel panel;
    Modules modules(panel.controller);
    ButtonPrinter printer;
    ButtonsPrinter documents(modules, printer);
    EXPECT_EQ("{\n"
              "\"_type\": \"buttons\",\n"
              "\"items\": [\n"
              "{\n"
              "\"name\": \"F1\",\n"
              "\"state\": \"Released\",\n"
              "\"color\": \"Off\"\n"
              "},\n"
              "{\n"
              "\"name\": \"A\",\n"
              "\"state\": \"Hold\",\n"
              "\"color\": \"Red\",\n"
              "\"blink\": \"Off\",\n"
              "\"topIndex\": 130,\n"
              "\"top\": \"PLAY\"\n"
              "}\n"
              "]}",
              documents.ToString(*module));
}

namespace {

// A 15-key module, a lever module and a jog-dial module at one position, so
// that the listing order is the jog, the lever, the 15-key module. F2 is
// pressed; the lever's L1 is held and shows PLAY.
class ButtonsPrinterTest : public ::testing::Test
{
protected:
    ButtonsPrinterTest()
    {
        Bring(*keys, 1, KeyState::JustPressed);
        Bring(*lever, 0, KeyState::Hold);
        lever->Get<IconButtonsFeature>().SetTopIcon(0, 130, 130);
    }

    template <class Write>
    std::string Text(Write&& write)
    {
        std::ostringstream os;
        write(os);
        return os.str();
    }

    Oru::Testing::FakePanel panel;
    std::shared_ptr<Module> keys = panel.Add(ModuleType::A_10Buttons);
    std::shared_ptr<Module> lever = panel.Add(ModuleType::C_TBar);
    std::shared_ptr<Module> jog = panel.Add(ModuleType::D_Jog);
    Modules modules{panel.controller};
    ButtonPrinter printer;
    ButtonsPrinter documents{modules, printer};
};

const char* const PressedDocument = "{\n"
                                    "\"_type\": \"buttons\",\n"
                                    "\"items\": [\n"
                                    "{\n\"name\": \"L1\",\n\"state\": \"Hold\",\n\"color\": \"Off\",\n"
                                    "\"topIndex\": 130,\n\"top\": \"PLAY\"\n},\n"
                                    "{\n\"name\": \"F2\",\n\"state\": \"JustPressed\",\n\"color\": \"Off\"\n}\n"
                                    "]\n"
                                    "}";

} // namespace

// All modules' buttons form one list; an option text in place of a module
// name filters it and stays in force.
TEST_F(ButtonsPrinterTest, AllButtons)
{
    const std::string all = Text([&](std::ostream& os) { documents.LogAll(os, ""); });
    EXPECT_EQ(all, Text([&](std::ostream& os) { documents.LogAll(os); }));
    EXPECT_EQ((std::vector<std::string>{"L1", "F1", "F2", "F3", "F4", "F5"}), Names(all));
    EXPECT_TRUE(IsJson(all));

    EXPECT_EQ(PressedDocument, Text([&](std::ostream& os) { documents.LogAll(os, "pressed=1"); }));
    EXPECT_EQ(PressedDocument, Text([&](std::ostream& os) { documents.LogAll(os); }));
    documents.SetDefaultOptions();
    EXPECT_EQ(all, Text([&](std::ostream& os) { documents.LogAll(os); }));
}

// A module name gives that module's document; its options stay as they were.
TEST_F(ButtonsPrinterTest, OneModuleByName)
{
    documents.SetOption("pressed", "1");
    EXPECT_EQ("{\n\"_type\": \"buttons\",\n\"module\": \"F5-2x5\",\n\"items\": [\n"
              "{\n\"name\": \"F2\",\n\"state\": \"JustPressed\",\n\"color\": \"Off\"\n}\n]\n\n}",
              Text([&](std::ostream& os) { documents.LogAll(os, "F5-2x5"); }));
    documents.SetOption("_type", "1");
    const std::string typed = Text([&](std::ostream& os) { documents.LogAll(os, "Lever-5x1"); });
    EXPECT_EQ("{\n\"_type\": \"buttons\",\n\"module\": \"Lever-5x1\",\n\"_type\": \"items\",\n\"items\": [\n"
              "{\n\"_type\": \"button\",\n\"name\": \"L1\",\n\"state\": \"Hold\",\n\"color\": \"Off\",\n"
              "\"topIndex\": 130,\n\"top\": \"PLAY\"\n}\n]\n\n}",
              typed);
}

TEST_F(ButtonsPrinterTest, ModuleWithoutButtons)
{
    EXPECT_EQ("no buttons on Jog",
              WhatOf<DevireControllerException>([&] { Text([&](std::ostream& os) { documents.LogAll(os, "Jog"); }); },
                                                "none"));
    EXPECT_EQ("PreCondition found != nullptr -> Module not found Nope",
              WhatOf<PreCondition>([&] { Text([&](std::ostream& os) { documents.LogAll(os, "Nope"); }); }, "none"));
    EXPECT_EQ("{\n\"_type\": \"buttons\",\n\"items\": [\n\n]}", documents.ToString(*jog));
    EXPECT_EQ("", Text([&](std::ostream& os) { documents.LogAll(os, *jog, false); }));
}

// Modules in listing order, separated, each with its own inputs.
TEST_F(ButtonsPrinterTest, InputsOfAllModules)
{
    dynamic_cast<Tessolan::Features::Dial&>(jog->Get<Features::DialFeature>()).SetValue(1, true);
    const std::string brief = Text([&](std::ostream& os) { documents.LogInputsBrief(os); });
    EXPECT_EQ("{\n\"_type\": \"inputsBrief\",\n\"items\": [\n"
              "{\n\"module\": \"Jog\",\n\"dial\": 1,\n\"brake\": \"true\"\n},\n"
              "{\n\"module\": \"Lever-5x1\",\n\"lever\": 0,\n\"keys\": \"H????\"\n},\n"
              "{\n\"module\": \"F5-2x5\",\n\"keys\": \"?P?????????????\"\n}"
              "\n]\n}",
              brief);
    const std::string inputs = Text([&](std::ostream& os) { documents.LogInputs(os); });
    EXPECT_EQ(0u, inputs.find("{\n\"_type\": \"inputs\",\n\"items\": [\n"
                              "{\n\"module\": \"Jog\",\n\"dial\": 1,\n\"brake\": \"true\"},\n"
                              "{\n\"module\": \"Lever-5x1\",\n\"lever\": 0,\n\"items\": [\n"
                              "{\n\"name\": \"L1\",\n\"state\": \"Hold\"},\n"));
    EXPECT_EQ(5u + 15u, Names(inputs).size());
    EXPECT_TRUE(IsJson(inputs));
    EXPECT_EQ(inputs, Text([&](std::ostream& os) { documents.LogInputs(os, ""); }));
    EXPECT_EQ("{\n\"module\": \"Jog\",\n\"dial\": 1,\n\"brake\": \"true\"}",
              Text([&](std::ostream& os) { documents.LogInputs(os, "Jog"); }));
    EXPECT_EQ("PreCondition found != nullptr -> Module not found dail",
              WhatOf<PreCondition>([&] { Text([&](std::ostream& os) { documents.LogInputs(os, "dail"); }); }, "none"));
}

// One button by key or icon name; a button that its filter leaves out still
// gives valid JSON, also after another document on the same printer.
TEST_F(ButtonsPrinterTest, OneButton)
{
    const std::string f2 = "{\n\"_type\": \"button\",\n\"name\": \"F2\",\n\"state\": \"JustPressed\",\n\"color\": \"Off\"\n}";
    EXPECT_EQ(f2, Text([&](std::ostream& os) { documents.Log(os, "F2"); }));
    // A pack that names icon 130 "PLAY": the lever's L1 shows it.
    auto tables = std::make_shared<IconNameTables>();
    tables->idToName.assign(130, "");
    tables->idToName.emplace_back("PLAY");
    tables->nameToId = {{"PLAY", 130}};
    SetIconNameTables(std::move(tables));
    const std::string byIcon = Text([&](std::ostream& os) { documents.Log(os, "PLAY"); });
    SetIconNameTables(nullptr);
    EXPECT_EQ("{\n\"_type\": \"button\",\n\"name\": \"L1\",\n\"state\": \"Hold\",\n\"color\": \"Off\",\n"
              "\"topIndex\": 130,\n\"top\": \"PLAY\"\n}",
              byIcon);
    Text([&](std::ostream& os) { documents.LogAll(os); });
    EXPECT_EQ(f2, Text([&](std::ostream& os) { documents.Log(os, "F2"); }));
    EXPECT_EQ("{\n\"_type\": \"button\"\n}", Text([&](std::ostream& os) { documents.Log(os, "G"); }));
    EXPECT_EQ("PreCondition found -> Button not found Q",
              WhatOf<PreCondition>([&] { Text([&](std::ostream& os) { documents.Log(os, "Q"); }); }, "none"));
}

// Pack icon names are arbitrary texts: they come out escaped, and the document stays JSON.
TEST_F(ButtonsPrinterTest, IconNamesAreEscaped)
{
    auto tables = std::make_shared<IconNameTables>();
    tables->idToName.assign(131, "");
    tables->idToName[130] = "PL\"A\\Y\n";
    SetIconNameTables(std::move(tables));
    const std::string text = Text([&](std::ostream& os) { documents.LogAll(os, "Lever-5x1"); });
    SetIconNameTables(nullptr);
    EXPECT_NE(std::string::npos, text.find("\"top\": \"PL\\\"A\\\\Y\\n\""));
    EXPECT_TRUE(IsJson(text));
}

// Each document has its own printers: a document written in the middle of
// another one leaves the other's separators and options alone.
TEST_F(ButtonsPrinterTest, PrintersPerDocumentDoNotMix)
{
    ButtonPrinter otherPrinter;
    ButtonsPrinter other(modules, otherPrinter);
    std::ostringstream os;
    documents.TryParse("pressed=1");
    os << "{\n";
    documents.BeginModuleList(os, "buttons");
    documents.LogAll(os, *lever, false);
    const std::string inner = Text([&](std::ostream& o) { other.LogAll(o); });
    documents.LogAll(os, *keys, false);
    documents.EndModuleList(os);
    os << "\n}";
    EXPECT_EQ(PressedDocument, os.str());
    EXPECT_EQ((std::vector<std::string>{"L1", "F1", "F2", "F3", "F4", "F5"}), Names(inner));

    ButtonPrinter copy(printer);
    ButtonsPrinter copied(modules, copy);
    EXPECT_EQ(PressedDocument, Text([&](std::ostream& o) { copied.LogAll(o); }));
}
