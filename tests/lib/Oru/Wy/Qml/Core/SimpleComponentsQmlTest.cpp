// The empty-state panel, the focus-passing mouse area and the switch with a label, driven
// with the mouse in a shown window.
#include "support/QmlModuleTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Oru::Testing::ModuleWindowTest;
using ::testing::IsEmpty;

namespace {

class SimpleComponentsTest : public ModuleWindowTest
{
};

// Only the parts that are set show; the action button emits actionTriggered().
TEST_F(SimpleComponentsTest, EmptyStateShowsWhatIsSet)
{
    ASSERT_TRUE(Show("property int triggered: 0\n"
                     "EmptyState { objectName: \"withAction\"; width: 300; height: 300; title: \"No items\"\n"
                     "action: \"Add\"; onActionTriggered: triggered++ }\n"
                     "EmptyState { objectName: \"bare\"; x: 320; width: 300; height: 300; message: \"Nothing here\" }"));
    const auto shownTexts = [this](const char* name) {
        QStringList texts;
        for (QQuickItem* item : Oru::Testing::FindItems(Find(name), QString()))
            if (item->isVisible() && item->property("text").isValid() && !item->property("text").toString().isEmpty())
                texts << item->property("text").toString();
        // The button's text shows in its content item too.
        texts.removeDuplicates();
        return texts;
    };
    EXPECT_EQ(shownTexts("withAction"), (QStringList{QStringLiteral("No items"), QStringLiteral("Add")}));
    EXPECT_EQ(shownTexts("bare"), QStringList{QStringLiteral("Nothing here")});

    QQuickItem* button = nullptr;
    for (QQuickItem* item : Oru::Testing::FindItems(Find("withAction"), QString()))
        if (item->property("text").toString() == QLatin1String("Add") && item->property("highlighted").toBool())
            button = item;
    ASSERT_NE(button, nullptr) << "no highlighted action button";
    Click(button);
    EXPECT_EQ(window->property("triggered").toInt(), 1);
    EXPECT_THAT(engine.warnings, IsEmpty());
}

// A press focuses the control, and the button beneath still gets the click.
TEST_F(SimpleComponentsTest, FocusMouseAreaFocusesAndPassesEventsOn)
{
    ASSERT_TRUE(Show("property int clicks: 0\n"
                     "TextField { id: field; objectName: \"field\"; y: 200; width: 100 }\n"
                     "Button { objectName: \"button\"; width: 100; height: 40; focusPolicy: Qt.NoFocus; onClicked: clicks++\n"
                     "FocusMouseArea { anchors.fill: parent; control: field } }"));
    ASSERT_FALSE(Find("field")->hasActiveFocus());
    Click(Find("button"));
    EXPECT_TRUE(Find("field")->hasActiveFocus());
    EXPECT_EQ(window->property("clicks").toInt(), 1) << "the click did not reach the button beneath";
    EXPECT_THAT(engine.warnings, IsEmpty());
}

// A click emits clicked() and leaves the switch to its owner.
TEST_F(SimpleComponentsTest, SwitchWithLabelReportsClicksWithoutToggling)
{
    ASSERT_TRUE(Show("property int clicks: 0\n"
                     "SwitchWithLabel { objectName: \"option\"; text: \"Mouse\"; onClicked: clicks++ }"));
    QQuickItem* option = Find("option");
    EXPECT_GT(option->implicitWidth(), 0);
    Click(option);
    EXPECT_EQ(window->property("clicks").toInt(), 1);
    EXPECT_FALSE(option->property("checked").toBool()) << "the switch toggled itself";
    option->setProperty("checked", true);
    Click(option);
    EXPECT_TRUE(option->property("checked").toBool());
    EXPECT_EQ(window->property("clicks").toInt(), 2);
}

} // namespace
