// The log extraction popup's model through its states, with a fired timer and scripted commands.
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/ExtractLogsViewModel.h"

#include "Oru/Quellan/Infrastructure/Logs/IExtractLogsCommandFactory.h"
#include "Oru/Wy/Core/Threading/IAsyncCommand.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "support/FakeTimer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>

#include <memory>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Domain::RequestResult;
using Oru::Quellan::Domain::RequestState;
using Oru::Quellan::Infrastructure::ExtractLogsCallback;
using Oru::Quellan::Presentation::ExtractLogsViewModel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A command that the test ends with a result of its choice.
class ScriptedCommand : public Oru::Wy::Core::IAsyncCommand
{
public:
    // The counter is held by reference to the factory's field, so the factory must outlive each
    // command it makes.
    ScriptedCommand(ExtractLogsCallback callback, int& alive) : _callback(std::move(callback)), _alive(alive)
    {
        ++_alive;
    }
    ~ScriptedCommand() override { --_alive; }

    // Counts the call and ends nothing, so the model stays in its running state until the test
    // calls Report.
    void Execute() override { ++executions; }
    // Runs the model's callback on the spot, so a test can check the new state in its next
    // statement without an event loop.
    void Report(RequestState state, const std::string& message)
    {
        RequestResult result;
        result.SetState(state);
        result.SetMessage(message);
        _callback(result);
    }

    int executions = 0;

private:
    const ExtractLogsCallback _callback;
    int& _alive;
};

class ScriptedFactory : public Oru::Quellan::Infrastructure::IExtractLogsCommandFactory
{
public:
    std::shared_ptr<Oru::Wy::Core::IAsyncCommand> Create(ExtractLogsCallback callback) override
    {
        auto command = std::make_shared<ScriptedCommand>(std::move(callback), alive);
        // The list takes a weak pointer, so once the returned pointer is handed over, only the
        // model decides how long the command lives.
        made.push_back(command);
        return command;
    }

    std::vector<std::weak_ptr<ScriptedCommand>> made;
    int alive = 0;
};

// The model's properties as one line: visible busy cancel retry ok | title | message.
std::string State(const ExtractLogsViewModel& model)
{
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // A visible popup offering cancel and retry, neither busy nor finished, starts with "10110";
    // comparing one string checks all seven properties at once.
    return std::string(flag(model.visible())) + flag(model.busy()) + flag(model.cancelVisible()) +
           flag(model.retryVisible()) + flag(model.okVisible()) + " | " + model.title().toStdString() + " | " +
           model.message().toStdString();
}

class ExtractLogsViewModelTest : public ::testing::Test
{
protected:
    ExtractLogsViewModelTest() { ConnectCounters(); }

    void ConnectCounters()
    {
        // Each signal appends its name to one shared list, so the tests can check the order of
        // different signals as well as their number.
        QObject::connect(&_model, &ExtractLogsViewModel::visibleChanged, [this] { _signals.push_back("visible"); });
        QObject::connect(&_model, &ExtractLogsViewModel::busyChanged, [this] { _signals.push_back("busy"); });
        QObject::connect(&_model, &ExtractLogsViewModel::cancelVisibleChanged, [this] { _signals.push_back("cancel"); });
        QObject::connect(&_model, &ExtractLogsViewModel::retryVisibleChanged, [this] { _signals.push_back("retry"); });
        QObject::connect(&_model, &ExtractLogsViewModel::okVisibleChanged, [this] { _signals.push_back("ok"); });
        QObject::connect(&_model, &ExtractLogsViewModel::titleChanged, [this] { _signals.push_back("title"); });
        QObject::connect(&_model, &ExtractLogsViewModel::messageChanged, [this] { _signals.push_back("message"); });
    }
    // Index 0 is the one timer the model asks for while it is constructed.
    std::shared_ptr<Oru::Testing::FakeTimer> Timer() { return _timers.Timer(0); }
    // Needs a fired timer first, because back() on an empty list is undefined. The result is null
    // once the model has let the command go.
    std::shared_ptr<ScriptedCommand> LastCommand() { return _factory.made.back().lock(); }

    // Both factories are declared before the model, which takes them in its constructor. They are
    // also destroyed after it, so a command released with the model can still decrement the alive
    // counter.
    ScriptedFactory _factory;
    Oru::Testing::FakeTimerFactory _timers;
    ExtractLogsViewModel _model{_factory, _timers};
    std::vector<std::string> _signals;
};

constexpr char Running[] = "11000 | PMX-WYN logs extraction | ";
constexpr char Passed[] = "10001 | PMX-WYN logs extracted | PMX-WYN logs have been extracted successfully.";
constexpr char Failed[] = "10110 | PMX-WYN logs extraction failed | PMX-WYN was not able to extract the logs:\n"
                          "Failed to extract logs, no USB drive plugged in.\n";

// Catches a wrong flag or text in any state, a command made before the timer, an extra
// command, or a success text taken from the result.
TEST_F(ExtractLogsViewModelTest, WalksRunningPassedFailedAndClosed)
{
    EXPECT_EQ("00000 |  | ", State(_model));
    ASSERT_EQ(1u, _timers.Count());
    EXPECT_TRUE(_timers.MadeTimers()[0].singleShot);

    _model.execute();
    EXPECT_EQ(Running, State(_model));
    // One start of 500 and still no command: execute() only arms the timer, and firing it creates
    // and runs the command.
    EXPECT_THAT(Timer()->Starts(), ElementsAre(500));
    EXPECT_THAT(_factory.made, IsEmpty());
    ASSERT_TRUE(Timer()->Fire());
    ASSERT_EQ(1u, _factory.made.size());
    EXPECT_EQ(1, LastCommand()->executions);
    EXPECT_EQ(Running, State(_model));
    LastCommand()->Report(RequestState::Success, "ignored");
    EXPECT_EQ(Passed, State(_model));

    _model.close();
    // Closing turns "10001" into "00001": only the visible flag falls, while the ok flag, title
    // and message stay as they were.
    EXPECT_EQ(std::string(Passed).replace(0, 1, "0"), State(_model));

    _model.execute();
    // The second run starts from the same state as the first, so execute() has to clear the ok
    // flag and the success message.
    EXPECT_EQ(Running, State(_model));
    ASSERT_TRUE(Timer()->Fire());
    LastCommand()->Report(RequestState::Error, "Failed to extract logs, no USB drive plugged in.");
    EXPECT_EQ(Failed, State(_model));

    // Retry.
    _model.execute();
    ASSERT_TRUE(Timer()->Fire());
    // A result that was never set counts as a failure. With an empty message the text is the
    // prefix, its line break and the closing line break, hence the two at the end.
    LastCommand()->Report(RequestState::NotSet, "");
    EXPECT_EQ("10110 | PMX-WYN logs extraction failed | PMX-WYN was not able to extract the logs:\n\n", State(_model));
    // Three runs, three commands: a retry gets a new command and does not execute the failed one
    // again.
    EXPECT_EQ(3u, _factory.made.size());
}

// Catches signals for values that did not change, or a close that resets the texts.
TEST_F(ExtractLogsViewModelTest, NotifiesRealChangesOnly)
{
    // The popup is already hidden and the title already empty, so neither call changes a value.
    _model.close();
    _model.setTitle("");
    EXPECT_THAT(_signals, IsEmpty());
    _model.execute();
    // The message was empty before and stays empty, so it is missing here. "visible" comes last,
    // when title and busy already hold their running values.
    EXPECT_THAT(_signals, ElementsAre("title", "busy", "visible"));
    _signals.clear();
    // This is the title that execute() has just set, and the second execute() finds every property
    // at its running value.
    _model.setTitle("PMX-WYN logs extraction");
    _model.execute();
    EXPECT_THAT(_signals, IsEmpty());
    Timer()->Fire();
    LastCommand()->Report(RequestState::Error, "x");
    // The popup was visible and its ok flag off before the failure, so those two stay silent while
    // the other five change.
    EXPECT_THAT(_signals, ElementsAre("busy", "cancel", "retry", "title", "message"));
    _signals.clear();
    _model.close();
    _model.close();
    EXPECT_THAT(_signals, ElementsAre("visible"));
}

// Catches a failed command kept alive after its retry, or released before it reported.
TEST_F(ExtractLogsViewModelTest, KeepsOnlyTheLastCommand)
{
    _model.execute();
    Timer()->Fire();
    // Held weakly so that the test itself does not keep the command alive.
    const std::weak_ptr<ScriptedCommand> first = _factory.made[0];
    EXPECT_EQ(1, _factory.alive);
    // The temporary from lock() owns the command until the statement ends, so it survives its own
    // callback whatever the model does there.
    first.lock()->Report(RequestState::Error, "x");
    EXPECT_FALSE(first.expired());
    _model.execute();
    // execute() alone keeps the old command; it goes when the timer fires and the next one takes
    // its place.
    EXPECT_FALSE(first.expired());
    Timer()->Fire();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(1, _factory.alive);
}

// Catches a model that is not published, or published under another name.
TEST(ExtractLogsViewModelContextTest, PublishesItselfWhenAContextIsRegistered)
{
    ScriptedFactory factory;
    Oru::Testing::FakeTimerFactory timers;
    QQmlEngine engine;
    // The context has to be set before the model is constructed, since the constructor is what
    // publishes it.
    Oru::Wy::Qml::Core::QmlContext::Set(engine.rootContext());
    ExtractLogsViewModel model(factory, timers);
    EXPECT_EQ(&model, engine.rootContext()->contextProperty("extractLogsViewModel").value<QObject*>());
    Oru::Wy::Qml::Core::QmlContext::Set(nullptr);
    ExtractLogsViewModel unpublished(factory, timers);
    // With no context registered the second model publishes nothing, so the name still leads to
    // the first.
    EXPECT_EQ(&model, engine.rootContext()->contextProperty("extractLogsViewModel").value<QObject*>());
}

} // namespace
