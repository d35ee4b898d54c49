// The numeric pad: its keys pressed with the mouse in a shown window, the key presses its
// view model sends to the focused item and the key texts it emits.
#include "Oru/Wy/Qml/Core/NumericPadViewModel.h"

#include "support/QmlModuleTesting.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Oru::Testing::ModuleWindowTest;
using Oru::Wy::Qml::Core::IVirtualKeyboard;
using Oru::Wy::Qml::Core::NumericPadViewModel;
using ::testing::IsEmpty;

namespace {

class NumericPadTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        engine.engine->rootContext()->setContextProperty(QStringLiteral("padViewModel"), &viewModel);
    }

    // A text field above the pad of the given display mode and object name.
    bool ShowPad(const char* mode, const char* name = "pad")
    {
        return Show(QByteArray("TextField { objectName: \"field\"; width: 200 }\n"
                               "NakedNumericPad { objectName: \"")
                    + name + "\"; y: 60; viewModel: padViewModel; displayMode: NakedNumericPad." + mode + " }");
    }

    // The shown key of that object name (the zero key is in every row of the stack).
    QQuickItem* Key(const QString& objectName) const
    {
        for (QQuickItem* item : FindAll(objectName))
            if (item->isVisible())
                return item;
        return nullptr;
    }

    // Presses and releases the key; the pad acts on the press.
    QStringList Press(const QString& objectName)
    {
        QQuickItem* key = Key(objectName);
        if (key == nullptr) {
            ADD_FAILURE() << "no shown key " << objectName.toStdString();
            return {};
        }
        QSignalSpy pressed(&viewModel, &NumericPadViewModel::KeyPressed);
        QTest::mousePress(window, Qt::LeftButton, {}, Middle(key));
        const int onPress = pressed.count();
        QTest::mouseRelease(window, Qt::LeftButton, {}, Middle(key));
        EXPECT_EQ(pressed.count(), onPress) << "the release sent a key too";
        QStringList texts;
        for (const QList<QVariant>& arguments : pressed)
            texts << arguments.at(0).toString();
        return texts;
    }

    NumericPadViewModel viewModel;
};

struct KeyCase
{
    const char* mode;
    const char* key;
    const char* text;
};

void PrintTo(const KeyCase& value, std::ostream* out)
{
    *out << value.mode << " " << value.key;
}

class NumericPadKeysTest : public NumericPadTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Each key, found by its object name under the pad's name, emits its own text once, on press.
TEST_P(NumericPadKeysTest, KeyEmitsItsText)
{
    ASSERT_TRUE(ShowPad(GetParam().mode));
    EXPECT_EQ(Press(QStringLiteral("pad.") + QLatin1String(GetParam().key)), QStringList{QString::fromLatin1(GetParam().text)});
    EXPECT_THAT(engine.warnings, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    , NumericPadKeysTest,
    ::testing::Values(KeyCase{"ZeroAndArrows", "arrowLeft", "Left"}, KeyCase{"ZeroAndArrows", "arrowRight", "Right"},
                      KeyCase{"ZeroAndArrows", "button0", "0"}, KeyCase{"ZeroAndArrows", "button1", "1"},
                      KeyCase{"ZeroAndArrows", "button2", "2"}, KeyCase{"ZeroAndArrows", "button3", "3"},
                      KeyCase{"ZeroAndArrows", "button4", "4"}, KeyCase{"ZeroAndArrows", "button5", "5"},
                      KeyCase{"ZeroAndArrows", "button6", "6"}, KeyCase{"ZeroAndArrows", "button7", "7"},
                      KeyCase{"ZeroAndArrows", "button8", "8"}, KeyCase{"ZeroAndArrows", "button9", "9"},
                      KeyCase{"ZeroAndDot", "buttonDot", "."}, KeyCase{"ZeroAndDot", "button0", "0"},
                      KeyCase{"Zero", "button0", "0"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        return std::string(info.param.mode) + "_" + info.param.key;
    });

// The keys go to the focused text field, which keeps the focus.
TEST_F(NumericPadTest, KeysEditTheFocusedTextField)
{
    ASSERT_TRUE(ShowPad("ZeroAndArrows"));
    auto* field = Find("field");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    Press(QStringLiteral("pad.button7"));
    Press(QStringLiteral("pad.button0"));
    Press(QStringLiteral("pad.arrowLeft"));
    Press(QStringLiteral("pad.button2"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("720"));
    EXPECT_TRUE(field->hasActiveFocus()) << "a key took the focus";
}

TEST_F(NumericPadTest, DotModeHasADisabledEmptyKeyAndNoArrows)
{
    ASSERT_TRUE(ShowPad("ZeroAndDot"));
    QQuickItem* empty = Key(QStringLiteral("pad.buttonEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isEnabled());
    EXPECT_EQ(Key(QStringLiteral("pad.arrowLeft")), nullptr);
    EXPECT_EQ(Key(QStringLiteral("pad.buttonDot"))->property("text").toString(), QStringLiteral("."));
}

// The framed pad gives its name to the inner pad, whose keys are named under it.
TEST_F(NumericPadTest, FramedPadNamesTheKeys)
{
    ASSERT_TRUE(Show("NumericPad { name: \"keys\"; viewModel: padViewModel; displayMode: NakedNumericPad.ZeroAndArrows }"));
    EXPECT_NE(Key(QStringLiteral("keys.button9")), nullptr);
    EXPECT_EQ(Press(QStringLiteral("keys.arrowRight")), QStringList{QStringLiteral("Right")});
}

// With no focus object the signal still comes.
TEST(NumericPadViewModelTest, EmitsWithoutAFocusObject)
{
    ASSERT_EQ(QGuiApplication::focusObject(), nullptr);
    NumericPadViewModel viewModel;
    QSignalSpy pressed(&viewModel, &NumericPadViewModel::KeyPressed);
    IVirtualKeyboard& keyboard = viewModel;
    keyboard.OnKeyPressed(Qt::Key_7);
    viewModel.onKeyPressed(Qt::Key_Period);
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed.at(0).at(0).toString(), QStringLiteral("7"));
    EXPECT_EQ(pressed.at(1).at(0).toString(), QStringLiteral("."));
}

} // namespace
