// The beeper command on a value file of a temporary folder: active-low writes, state, and silence at the end.
#include "Sources/BeepCommand.h"

#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using Oru::Testing::ReadFile;
using Oru::Testing::TemporaryFolder;

namespace {

class BeepCommandTest : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(folder.Path() / "gpio42"); }

    std::filesystem::path Value() const { return folder.Path() / "gpio42" / "value"; }

    TemporaryFolder folder{"oru-beep"};
};

// '0' sounds, '1' silences; each run turns the state over.
TEST_F(BeepCommandTest, RunsToggleTheLine)
{
    BeepCommand command(42, folder.Path().string() + "/");
    EXPECT_FALSE(command.IsOn());

    command.Execute();
    EXPECT_TRUE(command.IsOn());
    EXPECT_EQ(ReadFile(Value()), "0");

    command.Execute();
    EXPECT_FALSE(command.IsOn());
    EXPECT_EQ(ReadFile(Value()), "1");
}

// A beeper left sounding is silenced when the command goes; a silent one is not written again.
TEST_F(BeepCommandTest, DestructionSilencesOnlyASoundingBeeper)
{
    auto command = std::make_unique<BeepCommand>(42, folder.Path().string() + "/");
    command->Execute();
    command.reset();
    EXPECT_EQ(ReadFile(Value()), "1");

    command = std::make_unique<BeepCommand>(42, folder.Path().string() + "/");
    command->Execute();
    command->Execute();
    std::filesystem::remove(Value());
    command.reset();
    EXPECT_FALSE(std::filesystem::exists(Value()));
}

// Without the GPIO's folder the state changes all the same and nothing throws.
TEST_F(BeepCommandTest, StateChangesWhenTheFileCannotBeWritten)
{
    BeepCommand command(7, folder.Path().string() + "/");
    command.Execute();
    EXPECT_TRUE(command.IsOn());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "gpio7"));
}

} // namespace
