// The decorator that runs an asynchronous command and passes its end on.
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Threading/AsyncCommandDecorator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Oru::Wy::Core;

namespace {

// Checks that a decorator forwards Execute and the end signal of the command it wraps, and nothing
// else. The command here answers CanExecute, equality and TypeName differently from the defaults,
// so a forwarded answer can be told from the decorator's own. Each test builds its own command and
// decorator; the last one passes null and expects the constructor to throw.
class CountingCommand : public IAsyncCommand
{
public:
    void Execute() override { ++executed; }
    bool CanExecute() const override { return false; }
    bool operator==(const ICommand& /*other*/) override { return true; }
    std::string TypeName() const override { return "CountingCommand"; }
    // Stands in for a finished operation: the signal carries this command as sender and true as
    // result.
    void End() { emit Event.Emitted(this, true); }

    int executed = 0;
};

struct Emission
{
    const IAsync* sender;
    bool passed;
};

} // namespace

TEST(AsyncCommandDecoratorTest, ExecuteRunsTheDecoratedCommand)
{
    auto command = std::make_shared<CountingCommand>();
    AsyncCommandDecorator decorator(command);
    decorator.Execute();
    EXPECT_EQ(1, command->executed);
}

// The end is re-emitted with the decorated command as sender, not the decorator.
TEST(AsyncCommandDecoratorTest, DecoratedCommandsEndIsPassedOnUnchanged)
{
    auto command = std::make_shared<CountingCommand>();
    AsyncCommandDecorator decorator(command);
    std::vector<Emission> emissions;
    // With no context object the lambda runs directly inside the emit, so the vector is filled
    // before End returns and no event loop is needed.
    QObject::connect(&decorator.Event, &AsyncEvent::Emitted,
                     [&](const IAsync* sender, bool passed) { emissions.push_back({sender, passed}); });
    command->End();
    ASSERT_EQ(1u, emissions.size());
    EXPECT_EQ(command.get(), emissions[0].sender);
    EXPECT_TRUE(emissions[0].passed);
}

// Only Execute is passed through: the decorator keeps the defaults whatever it decorates.
TEST(AsyncCommandDecoratorTest, KeepsTheDefaultsOfItsOwn)
{
    auto command = std::make_shared<CountingCommand>();
    AsyncCommandDecorator decorator(command);
    EXPECT_TRUE(decorator.CanExecute());
    // The decorator must stay on the left: the command's own operator== would return true.
    EXPECT_FALSE(decorator == *command);
    EXPECT_TRUE(decorator != *command);
    EXPECT_EQ("AsyncCommandDecorator", decorator.TypeName());
    EXPECT_EQ("AsyncCommandDecorator", decorator.ToString());
    EXPECT_EQ("AsyncCommandDecorator", decorator.ToDisplayString());
}

TEST(AsyncCommandDecoratorTest, NullCommandIsRefused)
{
    try {
        AsyncCommandDecorator decorator(nullptr);
        // Reached only when the constructor does not throw.
        FAIL() << "no exception";
    } catch (const Exception::PreCondition& e) {
        EXPECT_STREQ("PreCondition command", e.what());
    }
}
