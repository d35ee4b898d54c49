// The process-wide logger holder.
#include "Oru/DevireController/Logger.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

using Oru::DevireController::Logger;

// Checks the holder of the process-wide logger, which hands back the pointer set last. Each test
// leaves it null, because the loggers are locals and the first check here expects an empty holder.
TEST(LoggerHolderTest, NullUntilSetAndReplaceable)
{
    EXPECT_EQ(nullptr, Logger::GetInstance());
    Oru::Testing::RecordingLogger first, second;
    Logger::SetInstance(&first);
    EXPECT_EQ(&first, Logger::GetInstance());
    Logger::SetInstance(&second);
    EXPECT_EQ(&second, Logger::GetInstance());
    Logger::SetInstance(nullptr);
    EXPECT_EQ(nullptr, Logger::GetInstance());
}

// A controller that goes must not take another one's logger with it.
TEST(LoggerHolderTest, ResetClearsOnlyTheOwnersLogger)
{
    Oru::Testing::RecordingLogger first, second;
    Logger::SetInstance(&second);
    // first is not the current logger, so this reset must change nothing.
    Logger::ResetInstance(&first);
    EXPECT_EQ(&second, Logger::GetInstance());
    Logger::ResetInstance(&second);
    EXPECT_EQ(nullptr, Logger::GetInstance());
}
