// The sample framework's keyboard commands, help texts, log levels and packet-trace toggles, before any controller exists.
#include "Common/ApplicationProbe.h"

#include "Oru/DevireController/Communication/PacketLoggerFlags.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Oru::DevireController::Communication::PacketLoggerFlags;
using Oru::Testing::ApplicationProbe;
using Oru::Testing::Arguments;
using Oru::Testing::RecordingLogger;
using Level = oru::logging::ILogger::Level;

namespace {

const char* const ClearBytes = "\033c\033[2J\033[1;1H";

std::string HelpHead(const char* level)
{
    return std::string("On connected keyboard press:\n  ? or I to display this help again\n  c to clear text\n"
                       "  l L to increment/decrement the logging level ") +
           level + "\n";
}

// The toggle lines for Handle, Write, Read, Data, Elapsed, Protocol, notifications and Timeout.
std::string Toggles(const std::vector<bool>& on)
{
    const char* lines[] = {"  h : toggle device handle logging ",   "  w : toggle written packets logging ",
                           "  r : toggle receive packets logging ", "  d : toggle data logging ",
                           "  e : toggle elapsed time logging ",    "  p : toggle protocol logging ",
                           "  n : toggle notifications logging ",   "  t : toggle timeout logging "};
    std::string text;
    for (std::size_t i = 0; i < 8; ++i)
        text += std::string(lines[i]) + (on[i] ? "true" : "false") + "\n";
    return text;
}

// The "main" logger of a recording back end, at the level a test sets before the application asks for it.
class RecordingBackEnd : public oru::logging::ILoggerFactory
{
public:
    oru::logging::ILogger* Create(const std::string& name) override { return &_loggers[name]; }
    oru::logging::INestedDiagnosticContext* CreateNDC() override { return nullptr; }
    RecordingLogger& Get(const std::string& name) { return _loggers[name]; }

private:
    std::map<std::string, RecordingLogger> _loggers;
};

RecordingLogger& InstallMainLogger(Level level)
{
    auto factory = std::make_unique<RecordingBackEnd>();
    RecordingLogger& logger = factory->Get("main");
    logger.SetLevel(level);
    EXPECT_TRUE(oru::logging::LoggingManager::SetFactory(std::move(factory)));
    return logger;
}

class ApplicationKeyboardTest : public testing::Test
{
protected:
    // Constructs with the words and drops the start-up output.
    std::unique_ptr<ApplicationProbe> Make(std::vector<std::string> words)
    {
        arguments = std::make_unique<Arguments>(std::move(words));
        testing::internal::CaptureStdout();
        auto application = std::make_unique<ApplicationProbe>(*arguments);
        startOutput = testing::internal::GetCapturedStdout();
        return application;
    }

    // What the keys write, in order.
    static std::string Press(ApplicationProbe& application, const std::string& keys)
    {
        testing::internal::CaptureStdout();
        for (const char key : keys)
            application.OnKeyPressed(static_cast<unsigned char>(key));
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<Arguments> arguments;
    std::string startOutput;
};

} // namespace

// Without a logger the help names the NoLog level and, without trace flags, no toggles.
TEST_F(ApplicationKeyboardTest, HelpKeysClearTheScreenAndShowTheHelp)
{
    auto application = Make({});
    for (const char* key : {"?", "I", "i", ",", "/"})
        EXPECT_EQ(ClearBytes + HelpHead("NoLog"), Press(*application, key)) << key;
    EXPECT_EQ(std::string(ClearBytes) + ClearBytes, Press(*application, "Cc"));
    EXPECT_EQ("", Press(*application, "xZ0 \x7f")) << "other bytes do nothing";
    EXPECT_FALSE(application->_stop);
}

// Escape stops (an arrow key's first byte is Escape); F switches both filters off and on again.
TEST_F(ApplicationKeyboardTest, EscapeStopsAndFTogglesBothFilters)
{
    auto application = Make({});
    Press(*application, "F");
    EXPECT_FALSE(application->_leverFiltering);
    EXPECT_FALSE(application->_dialFiltering);
    Press(*application, "f");
    EXPECT_TRUE(application->_leverFiltering);
    EXPECT_TRUE(application->_dialFiltering);
    EXPECT_FALSE(application->_stop);
    Press(*application, "\033[A");
    EXPECT_TRUE(application->_stop);
}

// Trace keys act only while trace flags are set: each toggles its bit, and the help shows the bits.
TEST_F(ApplicationKeyboardTest, TraceKeysToggleTheirFlagAndTheHelpShowsThem)
{
    auto application = Make({"debug"});
    ASSERT_EQ(0x923u, static_cast<uint32_t>(application->_packetLoggerFlags));
    EXPECT_EQ(ClearBytes + HelpHead("NoLog") + Toggles({true, false, false, false, false, true, true, false}),
              Press(*application, "?"));

    EXPECT_EQ("", Press(*application, "w"));
    EXPECT_EQ(0x927u, static_cast<uint32_t>(application->_packetLoggerFlags));
    EXPECT_EQ(ClearBytes + HelpHead("NoLog") + Toggles({true, true, false, false, false, true, true, false}),
              Press(*application, "?"));

    const struct
    {
        char key;
        uint32_t bit;
    } keys[] = {{'d', 0x10}, {'E', 0x40}, {'h', 0x1}, {'N', 0x100}, {'p', 0x20}, {'R', 0x8}, {'t', 0x80}, {'W', 0x4}};
    for (const auto& key : keys) {
        const uint32_t before = static_cast<uint32_t>(application->_packetLoggerFlags);
        Press(*application, std::string(1, key.key));
        EXPECT_EQ(before ^ key.bit, static_cast<uint32_t>(application->_packetLoggerFlags)) << key.key;
    }
    // Trace keys are no commands: 'F' still is, 'c' as well.
    EXPECT_EQ(ClearBytes, Press(*application, "c"));
}

// Without trace flags the trace keys are nothing; toggled down to none, they stop working.
TEST_F(ApplicationKeyboardTest, TraceKeysDoNothingWithoutFlags)
{
    auto none = Make({});
    EXPECT_FALSE(none->OnLogKeyPressed('w'));
    EXPECT_EQ("", Press(*none, "wLldehnprt"));
    EXPECT_EQ(PacketLoggerFlags::None, none->_packetLoggerFlags);
    none.reset();

    auto protocol = Make({"protocol"});
    EXPECT_TRUE(protocol->OnLogKeyPressed('p'));
    EXPECT_EQ(PacketLoggerFlags::None, protocol->_packetLoggerFlags);
    EXPECT_FALSE(protocol->OnLogKeyPressed('p'));
    EXPECT_EQ(PacketLoggerFlags::None, protocol->_packetLoggerFlags);
}

// With a logger: the start level is set and printed, L and l move it by ten between Trace and Error.
TEST_F(ApplicationKeyboardTest, LogLevelKeysStayBetweenTraceAndError)
{
    RecordingLogger& logger = InstallMainLogger(Level::Warning);
    auto application = Make({"debug"});
    EXPECT_EQ("\nLog level: 20\n", startOutput);
    ASSERT_EQ(&logger, application->_logger);
    EXPECT_EQ(Level::Debug, logger.GetLevel());

    const struct
    {
        Level from;
        char key;
        Level to;
        const char* output;
    } cases[] = {
        {Level::Warning, 'L', Level::Error, "Log level: 50\n"}, {Level::Error, 'L', Level::Error, ""},
        {Level::Fatal, 'L', Level::Error, "Log level: 50\n"},   {Level::Debug, 'l', Level::Trace, "Log level: 10\n"},
        {Level::Trace, 'l', Level::Trace, ""},
    };
    for (const auto& c : cases) {
        logger.SetLevel(c.from);
        EXPECT_EQ(c.output, Press(*application, std::string(1, c.key))) << c.from << ' ' << c.key;
        EXPECT_EQ(c.to, logger.GetLevel()) << c.from << ' ' << c.key;
    }
    logger.SetLevel(Level::Info);
    EXPECT_EQ(ClearBytes + HelpHead("Info") + Toggles({true, false, false, false, false, true, true, false}),
              Press(*application, "?"));
}

// The logger's records of the start-up: the start, an unreadable configuration file, the option changes.
TEST_F(ApplicationKeyboardTest, StartUpWritesItsRecordsToTheMainLogger)
{
    RecordingLogger& logger = InstallMainLogger(Level::Trace);
    Arguments words({"iconsOffset", "3", "nofilering", "write"});
    testing::internal::CaptureStdout();
    ApplicationProbe application(words, false, "/nonexistent/sample-log.cfg");
    EXPECT_EQ("\nLog level: 20\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", application._loggingConfiguration);

    const std::vector<std::pair<Level, std::string>> expected = {
        {Level::Debug, "Starting Probe"},
        {Level::Warning, "Cannot open logging configuration file /nonexistent/sample-log.cfg"},
        {Level::Info, "Communication flags: Write|Data"},
        {Level::Info, "Set lever and dial filtering OFF"},
        {Level::Info, "Set icons offset 3"},
    };
    std::vector<std::pair<Level, std::string>> records;
    for (const auto& record : logger.Records())
        records.emplace_back(record.level, record.message);
    EXPECT_EQ(expected, records);
}
