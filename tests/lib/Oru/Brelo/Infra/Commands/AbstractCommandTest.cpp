// The command base in process: its fixed order, the exception handler, the start-up steps it runs.
#include "Oru/Brelo/Infra/Commands/AbstractCommand.h"
#include "Oru/Brelo/Infra/Commands/ICommandLineParser.h"
#include "Oru/Brelo/Infra/Commands/InitializableBuilder.h"
#include "Oru/Brelo/Infra/Commands/InitializableBuilderFactory.h"
#include "Oru/Brelo/Infra/Packages/IPackageRepository.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"

#include "support/RecordingLoggerFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Oru::Brelo;
using Oru::Testing::RecordingLogger;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Wy::Qt::Core::IInitializable;
using Oru::Wy::Qt::Core::InitializationError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Level = oru::logging::ILogger::Level;

namespace {

// Records the calls a command makes; the ends return instead of ending the process.
class RecordingParser : public ICommandLineParser
{
public:
    void SetDescription(const QString&) override { calls.push_back("SetDescription"); }
    void AddHelpOption() override { calls.push_back("AddHelpOption"); }
    void AddVersionOption() override { calls.push_back("AddVersionOption"); }
    // The text keeps both name and description, so a test can check the two together: "test" and
    // "A test command" become "AddPositionalArgument test A test command".
    void AddPositionalArgument(const QString& name, const QString& description) override
    {
        calls.push_back("AddPositionalArgument " + name.toStdString() + " " + description.toStdString());
    }
    // The syntax text is dropped and the call forwarded, so both overloads leave the same record.
    void AddPositionalArgument(const QString& name, const QString& description, const QString&) override
    {
        AddPositionalArgument(name, description);
    }
    void ClearPositionalArguments() override { calls.push_back("ClearPositionalArguments"); }
    QStringList PositionalArguments() const override { return positional; }
    void AddOption(const QString& name, const QString&) override { calls.push_back("AddOption " + name.toStdString()); }
    // Only the last name of the list is recorded, so {"h", "help"} gives "AddOption help". The
    // list must not be empty, as last() needs an element.
    void AddOption(const QStringList& names, const QString& description) override { AddOption(names.last(), description); }
    void AddOption(const QString& name, const QString& description, const QString&, const QString&) override
    {
        AddOption(name, description);
    }
    void AddOption(const QStringList& names, const QString& description, const QString&, const QString&) override
    {
        AddOption(names.last(), description);
    }
    // The answers here and in Value and Parse are fixed: a command sees no option set, whatever
    // arguments it was given.
    bool IsSet(const QString&) const override { return false; }
    QString Value(const QString&) const override { return {}; }
    bool Parse(const QStringList&) override { return true; }
    // Nothing is checked or refused here. The words are joined with blanks, so {"brelo", "test",
    // "x"} is recorded as "Process brelo test x".
    void Process(const QStringList& arguments) override
    {
        calls.push_back("Process " + arguments.join(' ').toStdString());
    }
    // Forwarded so that the exit code is in the record either way; the plain call reads "ShowHelp
    // 0".
    void ShowHelp() override { ShowHelp(0); }
    void ShowHelp(int exitCode) override { calls.push_back("ShowHelp " + std::to_string(exitCode)); }
    void ShowVersion() override { calls.push_back("ShowVersion"); }
    QString ErrorText() override { return {}; }

    QStringList positional;
    // One list for all methods, in call order, so that tests can check the sequence as well as the
    // calls themselves.
    std::vector<std::string> calls;
};

// Stands in where a command needs a repository reference: it holds no items, and a lookup gives
// null.
class NoRepository : public IPackageRepository
{
public:
    void ClearItems() override {}
    void Sync() override {}
    void DetectInstalled() override {}
    Oru::Hsk::List<std::shared_ptr<IPackage>> Items() const override { return {}; }
    std::shared_ptr<IPackage> Find(const QString&) override { return nullptr; }
};

// A start-up step that records its run and succeeds or fails at once.
class RecordedStep : public Oru::Wy::Qt::Core::InitializableBase
{
public:
    // The events are kept by reference, so the list must outlive the step.
    RecordedStep(std::string name, std::vector<std::string>& events, bool fails = false)
        : _name(std::move(name)), _events(events), _fails(fails)
    {
    }
    void Initialize() override
    {
        // Recorded before the signal: a directly connected slot runs inside emit and may start the
        // next step, which would otherwise be recorded ahead of this one.
        _events.push_back(_name);
        if (_fails)
            emit InitializationFailed(std::make_shared<InitializationError>("failed"));
        else
            emit Initialized();
    }
    std::string ToString() const override { return _name; }

private:
    std::string _name;
    std::vector<std::string>& _events;
    bool _fails;
};

// A command whose hooks do what the test sets.
class ScriptedCommand : public AbstractCommand
{
public:
    // Each command takes its own builder from the factory. The fixed name and description turn up
    // again in the expected parser calls and error texts.
    ScriptedCommand(IInitializableBuilderFactory& builders, IPackageRepository& repository,
                    const std::shared_ptr<Oru::Wy::Core::ILogger>& logger, std::vector<std::string>& events)
        : AbstractCommand(builders.Create(), repository, logger, "test", "A test command"), _events(events)
    {
    }

    // Each of the three may stay unset. The hooks test them before the call, because calling an
    // empty std::function throws; an unset parse or execute counts as success.
    std::function<void(ICommandLineParser&)> configure;
    std::function<bool(IInitializableBuilder&)> parse;
    std::function<bool()> execute;

protected:
    void InnerConfigure(ICommandLineParser& parser) override
    {
        // Recorded before the test's function runs, so the event is there even when that function
        // throws.
        _events.push_back("configure");
        if (configure)
            configure(parser);
    }
    bool InnerParse(ICommandLineParser&) override
    {
        _events.push_back("parse");
        // The function gets the command's own builder, which lets a test add start-up steps while
        // the command line is being parsed.
        return parse ? parse(*_builder) : true;
    }
    bool InnerExecute() override
    {
        _events.push_back("execute");
        return execute ? execute() : true;
    }

private:
    std::vector<std::string>& _events;
};

class AbstractCommandTest : public ::testing::Test
{
protected:
    // rdbuf installs the new buffer and returns the old one, which is kept for TearDown. From here
    // on, error collects what is written to std::cerr.
    void SetUp() override { _oldError = std::cerr.rdbuf(error.rdbuf()); }
    // std::cerr outlives the fixture, so it must get its own buffer back before error is
    // destroyed.
    void TearDown() override { std::cerr.rdbuf(_oldError); }

    std::unique_ptr<ScriptedCommand> Make(const std::shared_ptr<Oru::Wy::Core::ILogger>& logger)
    {
        auto command = std::make_unique<ScriptedCommand>(builders, repository, logger, events);
        // Every emission is appended rather than overwriting a flag, so a command that ends twice
        // leaves two entries and fails ElementsAre(true). The lambda uses the fixture, so the
        // command must not outlive it; the tests keep it as a local.
        QObject::connect(command.get(), &ICommand::Terminated, [this](bool passed) { terminated.push_back(passed); });
        return command;
    }
    // The handler test looks up its messages under this same logger name, so the two must stay
    // equal.
    std::unique_ptr<ScriptedCommand> Make() { return Make(loggers.Get("TestCommand")); }

    // Also called by the initializers of offline and online below, so it may use only members
    // declared before those.
    std::shared_ptr<IInitializable> Sequence(std::vector<std::shared_ptr<IInitializable>> steps)
    {
        return std::make_shared<Oru::Wy::Qt::Core::InitializationSequence>(
            Oru::Hsk::List<std::shared_ptr<IInitializable>>(std::move(steps)), loggers);
    }

    std::ostringstream error;
    // The order of these members matters, as they are constructed from top to bottom: the
    // sequences need loggers and events, and builders needs libraryBuilders and both sequences.
    // Destruction runs the other way, so the steps' references to events stay valid.
    RecordingLoggerFactory loggers;
    std::vector<std::string> events;
    std::vector<bool> terminated;
    RecordingParser parser;
    NoRepository repository;
    Oru::Wy::Qt::Core::InitializableBuilderFactory libraryBuilders{loggers};
    std::shared_ptr<IInitializable> offline = Sequence({std::make_shared<RecordedStep>("clear", events),
                                                        std::make_shared<RecordedStep>("detect", events)});
    std::shared_ptr<IInitializable> online = Sequence({std::make_shared<RecordedStep>("sync", events)});
    InitializableBuilderFactory builders{libraryBuilders, offline, online};

private:
    std::streambuf* _oldError = nullptr;
};

// Steps in the wrong order, the command word not first in the help, or the online steps unasked.
TEST_F(AbstractCommandTest, RunsConfigureParseOfflineStepsAndExecuteInOrder)
{
    const auto command = Make();
    // No event loop runs in these tests. The recorded steps emit their signal within Initialize,
    // so the outcome can be checked as soon as Execute returns.
    command->Execute(parser, {"brelo", "test", "x"});
    // Parser calls and events are separate lists, so this shows the order among the parser calls
    // but not where Process falls relative to the hooks.
    EXPECT_THAT(parser.calls, ElementsAre("ClearPositionalArguments", "AddPositionalArgument test A test command",
                                          "Process brelo test x"));
    EXPECT_THAT(events, ElementsAre("configure", "parse", "clear", "detect", "execute"));
    EXPECT_THAT(terminated, ElementsAre(true));
}

// Online steps missing after the request, run before the offline ones, or a failing one ignored.
TEST_F(AbstractCommandTest, OnlineStepsRunAfterTheOfflineOnesWhenAskedFor)
{
    const auto command = Make();
    command->parse = [](IInitializableBuilder& builder) {
        // Asked for during parsing, yet "sync" is expected after "clear" and "detect", since the
        // builder already starts with the offline steps.
        builder.WithOnlineInitialization();
        return true;
    };
    command->Execute(parser, {"brelo", "test"});
    EXPECT_THAT(events, ElementsAre("configure", "parse", "clear", "detect", "sync", "execute"));
    EXPECT_THAT(terminated, ElementsAre(true));
}

// A failed start-up that still executes, or reports success.
TEST_F(AbstractCommandTest, FailingStepEndsWithoutExecuting)
{
    const auto command = Make();
    command->parse = [this](IInitializableBuilder& builder) {
        // The third argument makes the step fail after it has recorded its name, so "broken" is
        // expected as the last event.
        builder.WithInitializable(std::make_shared<RecordedStep>("broken", events, true));
        return true;
    };
    command->Execute(parser, {"brelo", "test"});
    EXPECT_THAT(events, ElementsAre("configure", "parse", "clear", "detect", "broken"));
    EXPECT_THAT(terminated, ElementsAre(false));
}

// A refused command line that starts steps, executes, or ends without the help.
TEST_F(AbstractCommandTest, RefusedCommandLineShowsTheHelpAndStartsNothing)
{
    const auto command = Make();
    command->parse = [](IInitializableBuilder&) { return false; };
    command->Execute(parser, {"brelo", "test"});
    // The recorder's ShowHelp returns instead of ending the process, so the command goes on and
    // must still report false and start no step.
    EXPECT_EQ(parser.calls.back(), "ShowHelp -1");
    EXPECT_THAT(events, ElementsAre("configure", "parse"));
    EXPECT_THAT(terminated, ElementsAre(false));
}

// The work's result lost.
TEST_F(AbstractCommandTest, ExecuteResultIsTheOutcome)
{
    const auto command = Make();
    // The start-up steps all succeed here, so the false outcome can only come from this result.
    command->execute = [] { return false; };
    command->Execute(parser, {"brelo", "test"});
    EXPECT_THAT(terminated, ElementsAre(false));
}

struct HandlerCase
{
    const char* name;
    std::function<void()> thrower;
    // Without a line end: the log message must equal it exactly, while standard error has a
    // newline after it.
    const char* expected;
};

class AbstractCommandHandlerTest : public AbstractCommandTest, public ::testing::WithParamInterface<HandlerCase>
{
};

// An exception that leaves Execute, reports twice, or misses standard error or the log.
TEST_P(AbstractCommandHandlerTest, ExceptionInConfigureIsReportedOnce)
{
    const auto command = Make();
    // GetParam is static, so the lambda can call it without capturing the fixture.
    command->configure = [](ICommandLineParser&) { GetParam().thrower(); };
    EXPECT_NO_THROW(command->Execute(parser, {"brelo", "test"}));
    // The whole text is compared, so a second report would fail as well as a missing one.
    EXPECT_EQ(error.str(), std::string(GetParam().expected) + "\n");
    EXPECT_THAT(loggers.Get("TestCommand")->MessagesAt(Level::Error), ElementsAre(GetParam().expected));
    EXPECT_THAT(terminated, ElementsAre(false));
    EXPECT_THAT(events, ElementsAre("configure"));
}

// An int carries no what() text, so the second message ends after the command's name. The last
// argument names each test after its case, which is why the names must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, AbstractCommandHandlerTest,
    ::testing::Values(HandlerCase{"Standard", [] { throw std::runtime_error("bad syntax"); },
                                  "Error during test command: bad syntax"},
                      HandlerCase{"Other", [] { throw 7; }, "Error during test command"}),
    [](const auto& info) { return std::string(info.param.name); });

// A command without a logger that stays silent or crashes.
TEST_F(AbstractCommandTest, EmptyLoggerStillWritesStandardError)
{
    const auto command = Make(nullptr);
    command->configure = [](ICommandLineParser&) { throw std::runtime_error("no logger"); };
    command->Execute(parser, {"brelo", "test"});
    EXPECT_EQ(error.str(), "Error during test command: no logger\n");
    EXPECT_THAT(terminated, ElementsAre(false));
}

// An exception of the work that escapes, or ends the run twice.
TEST_F(AbstractCommandTest, ExceptionInExecuteEndsThroughTheSequence)
{
    const auto command = Make();
    // The return type has to be written out: a body that only throws would be deduced as void,
    // which does not fit std::function<bool()>.
    command->execute = []() -> bool { throw std::runtime_error("work broke"); };
    EXPECT_NO_THROW(command->Execute(parser, {"brelo", "test"}));
    EXPECT_THAT(terminated, ElementsAre(false));
    // The error is found under the sequence's logger, and standard error stays empty: the sequence
    // catches this exception, not the command's handler that reports one from configure.
    EXPECT_THAT(loggers.Get("InitializationSequence")->MessagesAt(Level::Error).front(),
                "Unhandled except occurred during initialization sequence");
    EXPECT_EQ(error.str(), "");
}

// The base hooks that refuse a command line or declare something.
TEST_F(AbstractCommandTest, BaseHooksAcceptEverything)
{
    // Only InnerExecute is overridden, so the base's own configure and parse hooks run.
    class PlainCommand : public AbstractCommand
    {
    public:
        using AbstractCommand::AbstractCommand;
        bool InnerExecute() override { return true; }
    };
    PlainCommand command(builders.Create(), repository, nullptr, "plain", "Plain");
    // Starts as false, so a signal that never comes fails the test too.
    bool passed = false;
    QObject::connect(&command, &ICommand::Terminated, [&passed](bool result) { passed = result; });
    command.Execute(parser, {"brelo", "plain", "--anything"});
    EXPECT_TRUE(passed);
    EXPECT_THAT(parser.calls, ElementsAre("ClearPositionalArguments", "AddPositionalArgument plain Plain",
                                          "Process brelo plain --anything"));
}

// A builder without the offline steps, one that keeps its steps after Build, or a shared one.
TEST_F(AbstractCommandTest, BuildersStartWithTheOfflineSequence)
{
    const auto first = builders.Create();
    // first is still held, so the second builder cannot reuse its address and the comparison is
    // sound.
    EXPECT_NE(first, builders.Create());
    const auto extra = std::make_shared<RecordedStep>("extra", events);
    first->WithOnlineInitialization().WithInitializable(extra);
    // The cast gives access to Count and checks the built type; it yields null for another type,
    // hence the assertion before use.
    const auto sequence = std::dynamic_pointer_cast<Oru::Wy::Qt::Core::InitializationSequence>(first->Build());
    ASSERT_NE(sequence, nullptr);
    sequence->Initialize();
    EXPECT_THAT(events, ElementsAre("clear", "detect", "sync", "extra"));
    const auto again = std::dynamic_pointer_cast<Oru::Wy::Qt::Core::InitializationSequence>(first->Build());
    ASSERT_NE(again, nullptr);
    // Build hands over the steps, the offline ones included, so a second Build gives an empty
    // sequence. A further start-up needs a new builder from Create.
    EXPECT_EQ(again->Count(), 0);
}

} // namespace
