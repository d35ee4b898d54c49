// Console size and the console line buffer.
#include "vorduc/Console.h"
#include "vorduc/ConsoleLog.h"

#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

using Oru::DevireController::Vorduc::COORD;
using Oru::DevireController::Vorduc::Console;

// Catches a size query that overwrites the caller's values when standard output is a file.
TEST(ConsoleTest, GetSizeOnARedirectedStandardOutput)
{
    Oru::Testing::TemporaryFolder folder("vorduc-console");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    const int file = open((folder.Path() / "out").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    close(file);
    int16_t width = 80;
    int16_t height = 25;
    const int result = Console::GetSize(width, height);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(80, width);
    EXPECT_EQ(25, height);
}

// Catches the no-op functions reporting failures the tool would act on.
TEST(ConsoleTest, NoOpFunctions)
{
    EXPECT_FALSE(Console::EnableVirtualTerminal());
    EXPECT_TRUE(Console::HideCursor());
    EXPECT_TRUE(Console::ShowCursor());
    EXPECT_TRUE(Console::ShowCursor(25));
    const COORD at = Console::Status(3, 4);
    EXPECT_EQ(0, at.X);
    EXPECT_EQ(0, at.Y);
}

// Catches a line buffer that is not 120 blanks at start or keeps its old width.
TEST(ConsoleTest, LineBuffer)
{
    Oru::DevireController::Vorduc::ConsoleLog log;
    EXPECT_EQ(std::string(120, ' '), log.GetLine());
    log.SetWidth(80);
    EXPECT_EQ(std::string(80, ' '), log.GetLine());
    EXPECT_EQ(std::string(120, ' '), logger.GetLine());
}
