// The button groups, clicked in a shown window: the plain group and the group that shows
// an enumeration's view model.
#include "Oru/Wy/Qml/Core/EnumViewModelBase.h"

#include "support/QmlModuleTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using Oru::Testing::ModuleWindowTest;
using Oru::Testing::QtMessageRecorder;
using Oru::Wy::Qml::Core::EnumViewModelBase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Shows a group in a real window and reads each button's state by its item text, which also serves
// as the button's name, so "beta" is the second button of the first test. The plain group is
// driven through its currentIndex property and through clicks. The enumeration group adds a view
// model that records what the group writes to it, so that unwanted writes show up too.
class ButtonsGroupTest : public ModuleWindowTest
{
protected:
    bool Checked(const char* name) const { return Find(name)->property("checked").toBool(); }
    bool Enabled(const char* name) const { return Find(name)->isEnabled(); }
};

TEST_F(ButtonsGroupTest, CheckedFollowsTheIndexAndClicksSetIt)
{
    ASSERT_TRUE(Show("ButtonsGroup { objectName: \"group\"; items: [\"alpha\", \"beta\", \"gamma\"]; currentIndex: 1 }"));
    QQuickItem* group = Find("group");
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(Checked("alpha"));
    EXPECT_TRUE(Checked("beta"));
    EXPECT_FALSE(Checked("gamma"));
    EXPECT_EQ(group->property("currentValue").toString(), QStringLiteral("beta"));
    EXPECT_EQ(Find("gamma")->property("text").toString(), QStringLiteral("gamma"));

    Click(Find("gamma"));
    EXPECT_EQ(group->property("currentIndex").toInt(), 2);
    EXPECT_FALSE(Checked("beta"));
    EXPECT_TRUE(Checked("gamma"));
    EXPECT_EQ(group->property("currentValue").toString(), QStringLiteral("gamma"));

    // A clicked button still follows the index set from code.
    group->setProperty("currentIndex", 0);
    EXPECT_TRUE(Checked("alpha"));
    EXPECT_FALSE(Checked("gamma"));
    // An assignment in script would replace a QML binding, so gamma is clicked once more and must
    // still lose its check when the index changes from code.
    Click(Find("gamma"));
    group->setProperty("currentIndex", 1);
    EXPECT_TRUE(Checked("beta"));
    EXPECT_FALSE(Checked("gamma"));
    EXPECT_THAT(engine.warnings, IsEmpty());
}

TEST_F(ButtonsGroupTest, NotInteractiveEnablesOnlyTheChecked)
{
    ASSERT_TRUE(Show("ButtonsGroup { objectName: \"group\"; items: [\"alpha\", \"beta\", \"gamma\"]; currentIndex: 1\n"
                     "interactive: false }"));
    EXPECT_FALSE(Enabled("alpha"));
    EXPECT_TRUE(Enabled("beta"));
    EXPECT_FALSE(Enabled("gamma"));
    // gamma is disabled here, so the click must have no effect and the index stays at 1.
    Click(Find("gamma"));
    EXPECT_EQ(Find("group")->property("currentIndex").toInt(), 1);
    Find("group")->setProperty("interactive", true);
    EXPECT_TRUE(Enabled("alpha"));
    EXPECT_TRUE(Enabled("gamma"));
}

TEST_F(ButtonsGroupTest, PreferredButtonSize)
{
    ASSERT_TRUE(Show("ButtonsGroup { items: [\"alpha\", \"beta\"]; preferredButtonWidth: 120; preferredButtonHeight: 50 }"));
    EXPECT_EQ(Find("alpha")->width(), 120);
    EXPECT_EQ(Find("beta")->height(), 50);
}

// An enumeration of three colours that records every index written to it.
class Colours : public EnumViewModelBase
{
public:
    QStringList Items() const override { return {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")}; }
    int CurrentIndex() const override { return _index; }
    // Records the index before Change() filters out an unchanged one, so even a redundant write by
    // the group is seen.
    void SetCurrentIndex(int index) override
    {
        writes.push_back(index);
        Change(index);
    }

    // A change made by the program.
    void Change(int index)
    {
        // Stops an echo: a group that writes back the index it was just given causes no further
        // signal.
        if (index == _index)
            return;
        // Stored before the signals go out, because their receivers read CurrentIndex() again.
        _index = index;
        emit CurrentIndexChanged();
        emit CurrentValueChanged();
    }

    std::vector<int> writes;

private:
    // Starts at the last item rather than 0, so a group that ignores the view model and starts at
    // its first button is noticed.
    int _index = 2;
};

class EnumButtonsGroupTest : public ButtonsGroupTest
{
protected:
    void SetUp() override
    {
        ButtonsGroupTest::SetUp();
        // Set before any Show(), since the QML refers to "colours" while it is being loaded.
        engine.engine->rootContext()->setContextProperty(QStringLiteral("colours"), &colours);
    }

    Colours colours;
};

// The group starts at the view model's index, follows its changes and writes clicks back,
// each index once and without binding loops.
TEST_F(EnumButtonsGroupTest, FollowsTheViewModelAndWritesClicksBack)
{
    // Created before the window is shown, so that messages Qt logs during loading, such as binding
    // loops, are recorded as well.
    QtMessageRecorder messages;
    ASSERT_TRUE(Show("EnumButtonsGroup { objectName: \"group\"; viewModel: colours }"));
    QQuickItem* group = Find("group");
    EXPECT_EQ(group->property("currentIndex").toInt(), 2);
    EXPECT_TRUE(Checked("blue"));
    EXPECT_EQ(group->property("currentValue").toString(), QStringLiteral("blue"));

    // Change() bypasses the record, so a 0 in writes could only come from the group sending the
    // index back.
    colours.Change(0);
    EXPECT_EQ(group->property("currentIndex").toInt(), 0);
    EXPECT_TRUE(Checked("red"));
    EXPECT_FALSE(Checked("blue"));

    Click(Find("green"));
    EXPECT_EQ(colours.CurrentIndex(), 1);
    EXPECT_TRUE(Checked("green"));
    // A write of 2 at start-up or of 0 after the program's change would appear before the 1 and
    // fail here.
    EXPECT_THAT(colours.writes, ElementsAre(1)) << "only the click's index is written, once";
    EXPECT_THAT(engine.warnings, IsEmpty());
    EXPECT_THAT(messages.Messages(), IsEmpty());
}

} // namespace
