// The backlight device and its two commands on files of a temporary folder: the cap by the
// device's maximum, the steps, the ramp and what destruction leaves.
#include "Sources/TftBackLightCommands.h"
#include "Sources/TftBacklight.h"

#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Oru::DevireController::Tessolan::TftBacklight;
using Oru::Testing::ReadFile;
using Oru::Testing::RecordingLogger;
using Oru::Testing::TemporaryFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;

namespace {

class TftBacklightTest : public ::testing::Test
{
protected:
    std::string Folder() const { return folder.Path().string() + "/"; }
    std::string Brightness() const { return ReadFile(folder.Path() / "brightness"); }
    void WriteMaximum(const std::string& text) const { std::ofstream(folder.Path() / "max_brightness") << text; }

    TemporaryFolder folder{"oru-backlight"};
    RecordingLogger logger;
};

// Values of 0 or less are written as 0 without asking the device for its maximum; a
// larger value is capped by the maximum, which is read once.
TEST_F(TftBacklightTest, MaximumCapsAndIsReadOnce)
{
    TftBacklight backlight(Folder(), &logger);
    EXPECT_TRUE(backlight.SetValue(-3));
    EXPECT_EQ(Brightness(), "0");
    EXPECT_TRUE(backlight.SetValue(0));
    EXPECT_EQ(Brightness(), "0");
    // Not read yet: a missing maximum would have been warned about.
    EXPECT_THAT(logger.Messages(), IsEmpty());

    WriteMaximum("7");
    EXPECT_TRUE(backlight.SetValue(20));
    EXPECT_EQ(Brightness(), "7");
    EXPECT_TRUE(backlight.SetValue(5));
    EXPECT_EQ(Brightness(), "5");

    WriteMaximum("3");
    EXPECT_TRUE(backlight.SetValue(20));
    EXPECT_EQ(Brightness(), "7");
    EXPECT_THAT(logger.Messages(), IsEmpty());
}

struct NoMaximumCase
{
    const char* name;
    std::optional<std::string> maximum;
};

class TftBacklightNoMaximumTest : public TftBacklightTest, public ::testing::WithParamInterface<NoMaximumCase>
{
};

// A maximum that cannot be read or reads as 0 caps nothing (the screen never goes dark for
// good), with one Warning for the device's life.
TEST_P(TftBacklightNoMaximumTest, NoMaximumCapsNothing)
{
    if (GetParam().maximum)
        WriteMaximum(*GetParam().maximum);
    TftBacklight backlight(Folder(), &logger);

    EXPECT_TRUE(backlight.SetValue(12));
    EXPECT_EQ(Brightness(), "12");
    EXPECT_TRUE(backlight.SetValue(8));
    EXPECT_EQ(Brightness(), "8");

    const auto warnings = logger.MessagesAt(Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("max_brightness"));
    EXPECT_EQ(logger.Messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Maxima, TftBacklightNoMaximumTest,
                         ::testing::Values(NoMaximumCase{"Missing", std::nullopt}, NoMaximumCase{"Zero", "0"},
                                           NoMaximumCase{"NoNumber", "none"}, NoMaximumCase{"Negative", "-4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a logger the uncapped value is written all the same.
TEST_F(TftBacklightTest, NoMaximumWithoutLogger)
{
    TftBacklight backlight(Folder());
    EXPECT_TRUE(backlight.SetValue(12));
    EXPECT_EQ(Brightness(), "12");
}

// A write that fails reports it.
TEST_F(TftBacklightTest, FailedWriteIsReported)
{
    TftBacklight backlight(Folder() + "missing/");
    EXPECT_FALSE(backlight.SetValue(3));
}

// From 8: 9 to 15, then 0; at 0 the command's end brings the light back to 8.
TEST_F(TftBacklightTest, StepsWrapAndDestructionAtZeroRestores)
{
    WriteMaximum("255");
    auto command = std::make_unique<TftBackLight>(Folder());
    EXPECT_EQ(command->GetStep(), 8);
    std::vector<std::string> written;
    for (int run = 0; run < 8; ++run) {
        command->Execute();
        written.push_back(Brightness());
    }
    EXPECT_THAT(written, ElementsAre("9", "10", "11", "12", "13", "14", "15", "0"));
    EXPECT_EQ(command->GetStep(), 0);
    command.reset();
    EXPECT_EQ(Brightness(), "8");
}

// The end at any other step leaves the brightness as it is.
TEST_F(TftBacklightTest, DestructionAtAnotherStepWritesNothing)
{
    WriteMaximum("255");
    auto command = std::make_unique<TftBackLight>(Folder());
    command->Execute();
    command.reset();
    EXPECT_EQ(Brightness(), "9");
}

// Everything written to a FIFO, in order. The FIFO is held open for reading and writing, so
// that the writers' opens never wait and what they write stays in its buffer.
class WrittenBytes
{
public:
    explicit WrittenBytes(const std::filesystem::path& fifo)
    {
        if (mkfifo(fifo.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + fifo.string());
        _fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (_fd < 0)
            throw std::runtime_error("cannot open the FIFO " + fifo.string());
    }
    ~WrittenBytes() { ::close(_fd); }
    WrittenBytes(const WrittenBytes&) = delete;
    WrittenBytes& operator=(const WrittenBytes&) = delete;

    // What was written since the last call.
    std::string Take()
    {
        std::string bytes;
        char buffer[256];
        for (ssize_t count; (count = ::read(_fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(count));
        return bytes;
    }

private:
    int _fd;
};

// The ramp writes 0 to 15 and ends at 8, also when run again; the maximum caps nothing here.
TEST_F(TftBacklightTest, RampWritesEveryStepThenEight)
{
    WriteMaximum("255");
    WrittenBytes written(folder.Path() / "brightness");
    TftBackLightRampUp ramp(Folder(), &logger, std::chrono::milliseconds(0));
    // The values without line ends, one after the other.
    std::string expected;
    for (int step = 0; step <= 15; ++step)
        expected += std::to_string(step);
    expected += "8";

    ramp.Execute();
    EXPECT_EQ(written.Take(), expected);
    ramp.Execute();
    EXPECT_EQ(written.Take(), expected);
    EXPECT_THAT(logger.Messages(), IsEmpty());
}

// The pause holds each step: sixteen of them in one ramp.
TEST_F(TftBacklightTest, RampPausesAfterEachStep)
{
    WriteMaximum("255");
    TftBackLightRampUp ramp(Folder(), nullptr, std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    ramp.Execute();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(Brightness(), "8");
}

} // namespace
