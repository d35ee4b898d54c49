// A tile's data: the tool tip's fallback to the name, and emitted only on a change, in order.
#include "Sources/ViewModels/ExternalToolViewModel.h"
#include "Sources/ViewModels/InternalToolViewModel.h"

#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ToolViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& [signal, name] : std::vector<std::pair<void (IToolViewModel::*)(), const char*>>{
                 {&IToolViewModel::iconChanged, "icon"},
                 {&IToolViewModel::statusChanged, "status"},
                 {&IToolViewModel::statusTipChanged, "statusTip"},
                 {&IToolViewModel::enabledChanged, "enabled"},
                 {&IToolViewModel::disabledChanged, "disabled"},
                 {&IToolViewModel::finished, "finished"}}) {
            QObject::connect(&entry, signal, [this, name = name] { emitted.push_back(name); });
        }
    }

    ExternalToolViewModel entry{"Restart", "", 0xF01E, 3};
    std::vector<std::string> emitted;
};

// An empty tool tip reads as the name; a given one as itself.
TEST_F(ToolViewModelTest, ToolTipFallsBackToTheName)
{
    EXPECT_EQ(entry.property("toolTip").toString(), "Restart");
    const ExternalToolViewModel withTip("Restart", "Restarts the panel", 0, 3);
    EXPECT_EQ(withTip.GetToolTip(), "Restarts the panel");
}

// The same text emitted nothing; another one emitted status, then status tip.
TEST_F(ToolViewModelTest, StatusSignalsOnlyAChange)
{
    entry.SetStatus("");
    EXPECT_THAT(emitted, IsEmpty());
    entry.SetStatus("ON");
    entry.SetStatus("ON");
    EXPECT_THAT(emitted, ElementsAre("status", "statusTip"));
    EXPECT_EQ(entry.property("status").toString(), "ON");
    EXPECT_EQ(entry.property("statusTip").toString(), "");
}

TEST_F(ToolViewModelTest, IconSignalsOnlyAChange)
{
    entry.SetIcon(0xF01E);
    EXPECT_THAT(emitted, IsEmpty());
    entry.SetIcon(0xF205);
    entry.SetIcon(0xF205);
    EXPECT_THAT(emitted, ElementsAre("icon"));
    EXPECT_EQ(entry.property("icon").toInt(), 0xF205);
}

// A change of the enabled flag emitted enabled, then disabled; disabled is its negation.
TEST_F(ToolViewModelTest, EnabledSignalsOnlyAChange)
{
    entry.SetEnabled(true);
    EXPECT_THAT(emitted, IsEmpty());
    entry.SetEnabled(false);
    entry.SetEnabled(false);
    EXPECT_THAT(emitted, ElementsAre("enabled", "disabled"));
    EXPECT_FALSE(entry.property("enabled").toBool());
    EXPECT_TRUE(entry.property("disabled").toBool());
    EXPECT_TRUE(entry.IsDisabled());
}

TEST_F(ToolViewModelTest, GetEnvReadsTheVariable)
{
    ::setenv("ORU_MAINTENANCE_TEST_VARIABLE", "on", 1);
    EXPECT_EQ(ToolViewModel::GetEnv("ORU_MAINTENANCE_TEST_VARIABLE"), "on");
    ::unsetenv("ORU_MAINTENANCE_TEST_VARIABLE");
    EXPECT_EQ(ToolViewModel::GetEnv("ORU_MAINTENANCE_TEST_VARIABLE"), "");
}

// An internal tile runs its action on each click; without one the click throws.
TEST(InternalToolViewModelTest, RunsItsAction)
{
    int runs = 0;
    InternalToolViewModel entry("Linux Reboot", "", 0xF011, [&runs] { ++runs; });
    entry.execute();
    entry.execute();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(entry.GetStatus().isEmpty());

    InternalToolViewModel empty("Empty", "", 0, std::function<void()>());
    EXPECT_THROW(empty.execute(), std::bad_function_call);
}

} // namespace
