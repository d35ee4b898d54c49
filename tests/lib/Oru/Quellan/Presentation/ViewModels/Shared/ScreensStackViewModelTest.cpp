// The screen stack: the order of hooks and signals, and the deferred release of a removed screen.
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreenViewModel.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/ScreensStackViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Oru::Quellan::Presentation::IScreensStackViewModelItem;
using Oru::Quellan::Presentation::ScreensStackViewModel;
using Oru::Quellan::Presentation::ScreenViewModel;
using Oru::Testing::RunEventLoopFor;
using Oru::Testing::RunEventLoopUntil;
using ::testing::ElementsAre;

// Records its hooks, whether it was the top then, and its destruction.
class RecordingScreen : public ScreenViewModel
{
public:
    RecordingScreen(ScreensStackViewModel& stack, std::string name, std::vector<std::string>& events)
        : ScreenViewModel(stack), _stack(stack), _name(std::move(name)), _events(events)
    {
    }
    ~RecordingScreen() override { _events.push_back("destroyed " + _name); }

    void SetUp() override { _events.push_back("SetUp " + _name + Top()); }
    void TearDown() override { _events.push_back("TearDown " + _name + Top()); }
    std::string ToString() override { return _name; }
    QString component() const override { return "qrc:/" + QString::fromStdString(_name) + ".qml"; }

private:
    std::string Top() const { return _stack.Current().get() == this ? " (top)" : ""; }

    ScreensStackViewModel& _stack;
    std::string _name;
    std::vector<std::string>& _events;
};

class ScreensStackViewModelTest : public ::testing::Test
{
protected:
    ScreensStackViewModelTest()
    {
        QObject::connect(&stack, &ScreensStackViewModel::pushed, [this](QObject* screen) {
            events.push_back("pushed " + Name(screen));
        });
        QObject::connect(&stack, &ScreensStackViewModel::replaced, [this](QObject* screen) {
            events.push_back("replaced " + Name(screen));
        });
        QObject::connect(&stack, &ScreensStackViewModel::popped, [this] {
            const auto top = stack.Current();
            events.push_back("popped, top " + (top ? top->ToString() : std::string("none")));
        });
    }

    std::shared_ptr<RecordingScreen> Make(const std::string& name)
    {
        return std::make_shared<RecordingScreen>(stack, name, events);
    }
    static std::string Name(QObject* screen) { return dynamic_cast<IScreensStackViewModelItem*>(screen)->ToString(); }

    std::vector<std::string> events;
    ScreensStackViewModel stack;
};

// Catches a hook run at the wrong time or a signal emitted before the stack changed.
TEST_F(ScreensStackViewModelTest, HooksRunBeforeTheSignals)
{
    auto first = Make("first");
    auto second = Make("second");
    auto third = Make("third");
    first->Display();
    stack.Push(second);
    stack.Replace(third);
    EXPECT_EQ(third, stack.Current());
    third->Close();
    EXPECT_EQ(first, stack.Current());
    EXPECT_THAT(events, ElementsAre("SetUp first", "pushed first", "SetUp second", "pushed second",
                                    "TearDown second (top)", "SetUp third", "replaced third", "TearDown third (top)",
                                    "popped, top first"));
}

// Catches signals or releases on an empty stack, and a Replace that counts as a push.
TEST_F(ScreensStackViewModelTest, EmptyStack)
{
    stack.Pop();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(nullptr, stack.Current());

    std::weak_ptr<RecordingScreen> watched;
    {
        auto screen = Make("only");
        watched = screen;
        screen->Display();
        screen->Close();
    }
    events.clear();
    stack.Pop();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(watched.expired());

    auto replacement = Make("replacement");
    stack.Replace(replacement);
    EXPECT_THAT(events, ElementsAre("SetUp replacement", "replaced replacement"));
    EXPECT_EQ(replacement, stack.Current());
}

// Catches a screen released before its page is gone, never released, or kept after a
// second removal.
TEST_F(ScreensStackViewModelTest, PoppedScreenLivesUntilAfterErase)
{
    std::weak_ptr<RecordingScreen> first;
    std::weak_ptr<RecordingScreen> second;
    {
        auto a = Make("a");
        auto b = Make("b");
        first = a;
        second = b;
        a->Display();
        b->Display();
    }
    stack.Pop();
    RunEventLoopFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(second.expired());
    stack.eraseItemBeingDeleted();
    EXPECT_FALSE(second.expired());
    EXPECT_TRUE(RunEventLoopUntil([&] { return second.expired(); }));

    stack.eraseItemBeingDeleted();
    RunEventLoopFor(std::chrono::milliseconds(10));
    EXPECT_FALSE(first.expired());

    auto c = Make("c");
    c->Display();
    stack.Pop();
    stack.Pop();
    EXPECT_FALSE(first.expired());
    // The second pop released the first removed screen at once.
    c.reset();
    EXPECT_TRUE(std::find(events.begin(), events.end(), "destroyed c") != events.end());
    EXPECT_FALSE(first.expired());
    stack.eraseItemBeingDeleted();
    EXPECT_TRUE(RunEventLoopUntil([&] { return first.expired(); }));
}

// Catches a Display on a screen that no shared pointer owns passing silently.
TEST_F(ScreensStackViewModelTest, DisplayNeedsASharedOwner)
{
    RecordingScreen screen(stack, "stack-owned", events);
    EXPECT_THROW(screen.Display(), std::bad_weak_ptr);
    EXPECT_EQ(nullptr, stack.Current());
}

// Catches a stack or a screen that QML cannot find by name or read.
TEST_F(ScreensStackViewModelTest, PublishedToTheRegisteredContext)
{
    QQmlEngine engine;
    Oru::Wy::Qml::Core::QmlContext::Set(engine.rootContext());
    ScreensStackViewModel published;
    EXPECT_EQ(&published, engine.rootContext()->contextProperty("screensStackViewModel").value<QObject*>());
    Oru::Wy::Qml::Core::QmlContext::Set(nullptr);

    auto screen = Make("qml");
    EXPECT_EQ("qrc:/qml.qml", screen->property("component").toString());
    screen->Display();
    EXPECT_TRUE(QMetaObject::invokeMethod(screen.get(), "close"));
    EXPECT_EQ(nullptr, stack.Current());
    EXPECT_TRUE(QMetaObject::invokeMethod(&stack, "eraseItemBeingDeleted"));
}

} // namespace
