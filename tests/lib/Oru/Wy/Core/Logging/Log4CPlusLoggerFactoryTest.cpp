// The log4cplus back end's logger table, diagnostic context, appender registration and writes to every output.
#include "Oru/Wy/Core/Logging/CustomRollingFileAppender.h"
#include "Oru/Wy/Core/Logging/Log4CPlusLoggerFactory.h"
#include "Oru/Wy/Core/Logging/LoggingManager.h"
#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include "Log4CPlusTesting.h"

#include <log4cplus/fileappender.h>
#include <log4cplus/layout.h>
#include <log4cplus/spi/factory.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

using oru::logging::ILogger;
using oru::logging::INestedDiagnosticContext;
using oru::logging::impl_log4cplus::CustomRollingFileAppender;
using oru::logging::impl_log4cplus::Log4CPlusLoggerFactory;
using Oru::Testing::ReadFile;

TEST(Log4CPlusLoggerFactoryTest, OneLoggerPerName)
{
    Log4CPlusLoggerFactory factory;
    ILogger* first = factory.Create("net");
    EXPECT_EQ(first, factory.Create("net"));
    EXPECT_NE(first, factory.Create("net.usb"));
    EXPECT_NE(nullptr, factory.Create(""));
}

// Two threads that ask for a new name at the same moment must not both insert.
TEST(Log4CPlusLoggerFactoryTest, ConcurrentCreateOfANewNameGivesOneLogger)
{
    Log4CPlusLoggerFactory factory;
    constexpr int threadCount = 8;
    for (int round = 0; round < 20; ++round) {
        const std::string name = "race." + std::to_string(round);
        std::atomic<int> ready{0};
        std::vector<ILogger*> loggers(threadCount, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < threadCount) {
                }
                loggers[i] = factory.Create(name);
            });
        }
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(1u, std::set<ILogger*>(loggers.begin(), loggers.end()).size()) << name;
        EXPECT_EQ(loggers[0], factory.Create(name));
    }
}

// Installed as the process's back end, it hands out framework loggers.
TEST(Log4CPlusLoggerFactoryTest, InstalledLoggersAreFrameworkLoggers)
{
    ASSERT_TRUE(oru::logging::LoggingManager::SetFactory(std::make_unique<Log4CPlusLoggerFactory>()));
    Oru::Wy::Core::ILogger* logger = Oru::Wy::Core::LoggingManager::GetLoggerPtr("module");
    ASSERT_NE(nullptr, logger);
    EXPECT_EQ(oru::logging::LoggingManager::GetLoggerPtr("module"), logger);
}

// Dropping the factory must leave the configured outputs and levels alone.
TEST(Log4CPlusLoggerFactoryTest, DestructionLeavesTheConfiguration)
{
    auto* appender = new Oru::Testing::RecordingAppender;
    log4cplus::Logger::getInstance("kept").addAppender(log4cplus::SharedAppenderPtr(appender));
    {
        Log4CPlusLoggerFactory factory;
        factory.Create("kept")->SetLevel(ILogger::Warning);
    }
    log4cplus::Logger kept = log4cplus::Logger::getInstance("kept");
    EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, kept.getLogLevel());
    EXPECT_EQ(1u, kept.getAllAppenders().size());
    Log4CPlusLoggerFactory other;
    other.Create("kept")->Log(ILogger::Error, "still there", "f.cpp", 1);
    EXPECT_EQ(1u, appender->Events().size());
}

TEST(Log4CPlusLoggerFactoryTest, ContextStacksPerThread)
{
    Log4CPlusLoggerFactory factory;
    INestedDiagnosticContext* context = factory.CreateNDC();
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(context, factory.CreateNDC());

    EXPECT_EQ("", context->Peek());
    EXPECT_EQ("", context->Print());
    context->Pop(); // on an empty stack: nothing happens
    context->Push("a");
    context->Push("b");
    EXPECT_EQ("b", context->Peek());
    EXPECT_EQ("a b", context->Print());
    EXPECT_EQ((std::deque<std::string>{"a", "b"}), context->CloneStack());

    std::string otherPeek = "unset", otherPrint = "unset";
    std::deque<std::string> inherited;
    std::thread([&] {
        otherPeek = context->Peek();
        otherPrint = context->Print();
        std::deque<std::string> stack{"x", "y", "z"};
        context->InheritStack(stack);
        inherited = context->CloneStack();
        otherPrint += "|" + context->Print();
        log4cplus::threadCleanup();
    }).join();
    EXPECT_EQ("", otherPeek);
    EXPECT_EQ("|x y z", otherPrint);
    EXPECT_EQ((std::deque<std::string>{"x", "y", "z"}), inherited);
    // The other thread's stack did not touch this one.
    EXPECT_EQ("a b", context->Print());

    context->Pop();
    EXPECT_EQ("a", context->Print());
    std::deque<std::string> replacement{"p", "q"};
    context->InheritStack(replacement);
    EXPECT_EQ("p q", context->Print());
    EXPECT_EQ("q", context->Peek());
    context->Clear();
    EXPECT_EQ("", context->Print());
    EXPECT_TRUE(context->CloneStack().empty());
}

// Property files can name the custom appender only once it is registered; a
// second factory must not replace the first registration. log4cplus keeps
// registrations for the life of the process, so an earlier test of the same
// process may already have made it.
TEST(Log4CPlusLoggerFactoryTest, RegistersTheCustomAppenderOnce)
{
    auto& registry = log4cplus::spi::getAppenderFactoryRegistry();
    Log4CPlusLoggerFactory first;
    log4cplus::spi::AppenderFactory* registered =
        registry.get("oru::logging::impl_log4cplus::CustomRollingFileAppender");
    ASSERT_NE(nullptr, registered);
    Log4CPlusLoggerFactory second;
    EXPECT_EQ(registered, registry.get(CustomRollingFileAppender::ClassName));

    QTemporaryDir folder;
    log4cplus::helpers::Properties properties;
    properties.setProperty("File", folder.filePath("made.log").toStdString());
    log4cplus::SharedAppenderPtr appender = registered->createObject(properties);
    EXPECT_NE(nullptr, dynamic_cast<CustomRollingFileAppender*>(appender.get()));
    appender->close();
}

class LogToAllOutputsTest : public ::testing::Test
{
protected:
    // A file appender whose lines show level, logger name and message.
    log4cplus::SharedAppenderPtr FileOutput(const std::string& name, const std::string& fileName)
    {
        log4cplus::SharedAppenderPtr appender(new log4cplus::FileAppender(Path(fileName)));
        appender->setName(name);
        appender->setLayout(std::make_unique<log4cplus::PatternLayout>("%p|%c|%m%n"));
        return appender;
    }
    std::string Path(const std::string& fileName) const { return _folder.filePath(fileName.c_str()).toStdString(); }

private:
    QTemporaryDir _folder;
};

// An appender shared by the root and a child logger gets the text once, at
// WARN, with an empty logger name, whatever the loggers' levels.
TEST_F(LogToAllOutputsTest, EachAppenderOnceAtWarn)
{
    log4cplus::SharedAppenderPtr shared = FileOutput("SHARED", "shared.log");
    log4cplus::SharedAppenderPtr own = FileOutput("OWN", "own.log");
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.addAppender(shared);
    root.setLogLevel(log4cplus::OFF_LOG_LEVEL);
    log4cplus::Logger child = log4cplus::Logger::getInstance("child");
    child.addAppender(shared);
    child.addAppender(own);
    log4cplus::Logger::getInstance("child.grandchild").addAppender(own);
    child.setLogLevel(log4cplus::FATAL_LOG_LEVEL);

    Log4CPlusLoggerFactory factory;
    factory.LogToAllOutputs("restart");
    EXPECT_EQ("WARN||restart\n", ReadFile(Path("shared.log")));
    EXPECT_EQ("WARN||restart\n", ReadFile(Path("own.log")));
}

// The text goes through doAppend, so an appender's threshold still applies.
TEST_F(LogToAllOutputsTest, ThresholdAboveWarnDropsTheText)
{
    log4cplus::SharedAppenderPtr strict = FileOutput("STRICT", "strict.log");
    strict->setThreshold(log4cplus::ERROR_LOG_LEVEL);
    log4cplus::SharedAppenderPtr open = FileOutput("OPEN", "open.log");
    open->setThreshold(log4cplus::WARN_LOG_LEVEL);
    log4cplus::Logger::getRoot().addAppender(strict);
    log4cplus::Logger::getInstance("net").addAppender(open);

    Log4CPlusLoggerFactory factory;
    factory.LogToAllOutputs("banner");
    EXPECT_EQ("", ReadFile(Path("strict.log")));
    EXPECT_EQ("WARN||banner\n", ReadFile(Path("open.log")));
}

TEST(Log4CPlusLoggerFactoryTest, DefaultVariableDoesNotOverride)
{
    ::unsetenv("ORU_TEST_DEFAULT_VARIABLE");
    Log4CPlusLoggerFactory::SetDefaultVariable("ORU_TEST_DEFAULT_VARIABLE", "/var/log/first");
    EXPECT_STREQ("/var/log/first", std::getenv("ORU_TEST_DEFAULT_VARIABLE"));
    Log4CPlusLoggerFactory::SetDefaultVariable("ORU_TEST_DEFAULT_VARIABLE", "/tmp/second");
    EXPECT_STREQ("/var/log/first", std::getenv("ORU_TEST_DEFAULT_VARIABLE"));
}
