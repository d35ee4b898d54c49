// The start-up view models: a sequence's progress, the splash screen's view model and its
// window in the real QML engine.
#include "Oru/Wy/Qml/Core/QmlContext.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializableBase.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequence.h"
#include "Oru/Wy/Qt/Core/Initialization/InitializationSequenceViewModel.h"
#include "Oru/Wy/Qt/Core/Initialization/SplashScreenViewModel.h"

#include "support/QmlTesting.h"
#include "support/QmlTheme.h"
#include "support/RecordingLoggerFactory.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Oru::Wy::Qt::Core;
using Oru::Testing::RecordingEngine;
using Oru::Testing::RecordingLoggerFactory;
using Oru::Wy::Qml::Core::QmlContext;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A step that calls back when it starts, then succeeds or fails inside Initialize().
class ProbeStep : public InitializableBase
{
public:
    ProbeStep(std::string name, std::function<void()> onStart) : _name(std::move(name)), _onStart(std::move(onStart)) {}

    // The callback runs before the outcome is emitted, so it sees the observers' state at the
    // moment the step starts. Both outcomes are emitted before this returns, so a sequence of such
    // steps needs no event loop.
    void Initialize() override
    {
        _onStart();
        if (fail)
            emit InitializationFailed(std::make_shared<InitializationError>("Storage", _name + " failed"));
        else
            emit Initialized();
    }

    std::string ToString() const override { return _name; }

    // Read on each Initialize(), so a test can let the same step fail in one run and succeed in
    // the next.
    bool fail = false;

private:
    std::string _name;
    std::function<void()> _onStart;
};

// What the view model showed at each step's start.
struct Seen
{
    // The member order matters: the step callback in Build() fills this struct by position.
    int progress;
    bool hasError;
    QString message;
};

class InitializationSequenceViewModelTest : public ::testing::Test
{
protected:
    // A sequence of `count` steps, observed by `viewModel`.
    void Build(int count)
    {
        Oru::Hsk::List<std::shared_ptr<IInitializable>> items;
        for (int i = 0; i < count; ++i) {
            // The callback captures the fixture and dereferences viewModel only when the step
            // starts. The view model may therefore be created further down, but the sequence must
            // not run before Build() has returned.
            auto step = std::make_shared<ProbeStep>("step " + std::to_string(i), [this] {
                seen.push_back({viewModel->Progress(), viewModel->HasError(), viewModel->Message()});
            });
            // The same step goes into both lists: steps keeps the concrete type so that tests can
            // set fail, while items holds the interface the sequence takes.
            steps.push_back(step);
            items.push_back(step);
        }
        sequence = std::make_shared<InitializationSequence>(items, loggers);
        // Created before any run, so that it hears of the very first step.
        viewModel = std::make_unique<InitializationSequenceViewModel>(sequence);
    }

    std::vector<int> SeenProgress() const
    {
        std::vector<int> values;
        for (const Seen& value : seen)
            values.push_back(value.progress);
        return values;
    }

    // Declared first and so destroyed last, after the sequence that was constructed with it.
    RecordingLoggerFactory loggers;
    std::vector<std::shared_ptr<ProbeStep>> steps;
    std::shared_ptr<InitializationSequence> sequence;
    std::unique_ptr<InitializationSequenceViewModel> viewModel;
    std::vector<Seen> seen;
};

struct ProgressCase
{
    const char* name;
    int steps;
    // One entry per step, taken at its start: completed steps * 100 / steps, cut to an integer.
    // For three steps that gives 0, 33 (from 33.3) and 66 (from 66.7).
    std::vector<int> whileRunning;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const ProgressCase& value, std::ostream* out)
{
    *out << value.name;
}

class InitializationProgressTest : public InitializationSequenceViewModelTest,
                                   public ::testing::WithParamInterface<ProgressCase>
{
};

// The share of completed steps while each runs, truncated, then 100.
TEST_P(InitializationProgressTest, ProgressIsTheShareOfCompletedSteps)
{
    Build(GetParam().steps);
    // Before the run the progress is 0 and the state uninitialized, even for a sequence without
    // steps.
    EXPECT_EQ(viewModel->Progress(), 0);
    EXPECT_FALSE(viewModel->IsInitialized());
    sequence->Initialize();
    // Comparing the whole list also checks that each step started exactly once.
    EXPECT_THAT(SeenProgress(), ElementsAreArray(GetParam().whileRunning));
    EXPECT_EQ(viewModel->Progress(), 100);
    EXPECT_TRUE(viewModel->IsInitialized());
    EXPECT_FALSE(viewModel->HasError());
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold only
// letters, digits or underscores. NoStep covers the sequence with no step count to divide by:
// nothing is seen while running, yet it must still go from 0 to 100.
INSTANTIATE_TEST_SUITE_P(, InitializationProgressTest,
                         ::testing::Values(ProgressCase{"FourSteps", 4, {0, 25, 50, 75}},
                                           ProgressCase{"ThreeSteps", 3, {0, 33, 66}},
                                           ProgressCase{"NoStep", 0, {}}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

TEST_F(InitializationSequenceViewModelTest, MessageIsTheRunningStepsName)
{
    Build(2);
    sequence->Initialize();
    // An assertion rather than an expectation, because the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, QStringLiteral("step 0"));
    EXPECT_EQ(seen[1].message, QStringLiteral("step 1"));
    // The end of the run does not clear the message; the last step's name stays.
    EXPECT_EQ(viewModel->Message(), QStringLiteral("step 1"));
}

// A failure keeps the progress and offers its text; the next run's first step clears the
// flag but not the text.
TEST_F(InitializationSequenceViewModelTest, FailureShowsUntilTheNextStepStarts)
{
    Build(4);
    QSignalSpy changes(viewModel.get(), &InitializationSequenceViewModel::InitializedChanged);
    steps[1]->fail = true;
    sequence->Initialize();
    // Step 1 fails, so steps 2 and 3 never start. Only step 0 of four completed, which is why the
    // progress stays at 25.
    EXPECT_THAT(SeenProgress(), ElementsAre(0, 25));
    EXPECT_TRUE(viewModel->HasError());
    // The text joins the error's two parts, "Storage" and the step's message, with a full stop and
    // a space.
    EXPECT_EQ(viewModel->ErrorMessage(), QStringLiteral("Storage. step 1 failed"));
    EXPECT_EQ(viewModel->Progress(), 25);
    EXPECT_FALSE(viewModel->IsInitialized());
    // Step 0's success adds no notification of its own; the change is heard when step 1 starts.
    EXPECT_EQ(changes.count(), 3) << "two step starts and the failure";

    steps[1]->fail = false;
    // Drops the first run's records, so that seen[0] below belongs to the second run.
    seen.clear();
    sequence->Initialize();
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen[0].hasError) << "the first step's start did not clear the error";
    EXPECT_EQ(viewModel->ErrorMessage(), QStringLiteral("Storage. step 1 failed"));
    EXPECT_TRUE(viewModel->IsInitialized());
    EXPECT_EQ(viewModel->Progress(), 100);
}

// Read through QML, as the splash screen's window would.
TEST_F(InitializationSequenceViewModelTest, PropertiesReadFromQml)
{
    Build(2);
    steps[1]->fail = true;
    sequence->Initialize();
    RecordingEngine engine;
    // The name must be set before the object is created, since its bindings look up startUp. The
    // run is already over, so they read the final state: one of two steps done, progress 50.
    engine.engine->rootContext()->setContextProperty(QStringLiteral("startUp"), viewModel.get());
    std::unique_ptr<QObject> object = engine.Create(
        "import QtQml 2.12\nQtObject { property int progress: startUp.progress; property bool hasError: startUp.hasError\n"
        "property string errorMessage: startUp.errorMessage; property string message: startUp.message\n"
        "property bool initialized: startUp.initialized }");
    ASSERT_NE(object, nullptr) << engine.errors.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(object->property("progress").toInt(), 50);
    EXPECT_TRUE(object->property("hasError").toBool());
    EXPECT_EQ(object->property("errorMessage").toString(), QStringLiteral("Storage. step 1 failed"));
    EXPECT_EQ(object->property("message").toString(), QStringLiteral("step 1"));
    EXPECT_FALSE(object->property("initialized").toBool());
}

class SplashScreenViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override { Oru::Testing::UseIconsAndTheme(); }
    // The context is static state shared between tests. It is cleared here, while the engine still
    // exists, so the next test does not find a pointer to a destroyed context.
    void TearDown() override { QmlContext::Set(nullptr); }

    // Gives null when nothing was published, because an unset context property is an invalid
    // QVariant.
    QObject* Published() const
    {
        return engine.engine->rootContext()->contextProperty(QStringLiteral("splashScreenViewModel")).value<QObject*>();
    }

    RecordingEngine engine;
    RecordingLoggerFactory loggers;
};

TEST_F(SplashScreenViewModelTest, PublishedOnlyWhenMadeAfterTheContextIsSet)
{
    QmlContext::Set(nullptr);
    SplashScreenViewModel before;
    QmlContext::Set(engine.engine->rootContext());
    EXPECT_EQ(Published(), nullptr) << "made before the context, yet published";
    SplashScreenViewModel after;
    // Comparing addresses shows that it is the second view model, not the first, that was
    // published.
    EXPECT_EQ(Published(), &after);
}

TEST_F(SplashScreenViewModelTest, VersionAndMessage)
{
    SplashScreenViewModel viewModel;
    QSignalSpy versions(&viewModel, &SplashScreenViewModel::versionChanged);
    QSignalSpy messages(&viewModel, &SplashScreenViewModel::messageChanged);
    // The prefix is there even before a version is set.
    EXPECT_EQ(viewModel.version(), QStringLiteral("V "));
    viewModel.SetVersion(QStringLiteral("1.2"));
    EXPECT_EQ(viewModel.version(), QStringLiteral("V 1.2"));
    viewModel.SetVersion(QStringLiteral("1.2"));
    EXPECT_EQ(versions.count(), 2) << "an unchanged version emits too";
    viewModel.SetMessage(QStringLiteral("Loading"));
    viewModel.SetMessage(QStringLiteral("Loading"));
    EXPECT_EQ(viewModel.message(), QStringLiteral("Loading"));
    EXPECT_EQ(messages.count(), 2);
}

struct FinishCase
{
    const char* name;
    bool fail;
};

class SplashScreenFinishTest : public SplashScreenViewModelTest, public ::testing::WithParamInterface<FinishCase>
{
};

// The watched sequence's end hides the splash screen, whatever its outcome; Open shows it again.
TEST_P(SplashScreenFinishTest, SequenceEndHidesItAndOpenShowsIt)
{
    auto step = std::make_shared<ProbeStep>("mount", [] {});
    step->fail = GetParam().fail;
    auto sequence = std::make_shared<InitializationSequence>(Oru::Hsk::List<std::shared_ptr<IInitializable>>{step}, loggers);
    SplashScreenViewModel viewModel;
    QSignalSpy visibility(&viewModel, &SplashScreenViewModel::visibleChanged);
    // Must come before Initialize(): the step finishes inside that call, and the end of the
    // sequence is what hides the screen.
    viewModel.SetInitializationSequence(sequence);
    EXPECT_TRUE(viewModel.isVisible());
    sequence->Initialize();
    EXPECT_FALSE(viewModel.isVisible());
    viewModel.Open();
    EXPECT_TRUE(viewModel.isVisible());
    viewModel.Open();
    // The three are the hiding at the sequence's end and the two Open() calls, the second of which
    // changes nothing.
    EXPECT_EQ(visibility.count(), 3) << "an unchanged visibility emits too";
}

INSTANTIATE_TEST_SUITE_P(, SplashScreenFinishTest,
                         ::testing::Values(FinishCase{"Success", false}, FinishCase{"Failure", true}),
                         [](const ::testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

// The window's size, centring and visibility follow the view model.
TEST_F(SplashScreenViewModelTest, WindowFollowsTheViewModel)
{
    // Set before the view model is constructed, because it publishes itself only at construction
    // and the window finds it through the context.
    QmlContext::Set(engine.engine->rootContext());
    SplashScreenViewModel viewModel;
    viewModel.SetVersion(QStringLiteral("3.4"));
    viewModel.SetMessage(QStringLiteral("Starting"));
    std::unique_ptr<QObject> object = engine.Create(
        "import QtQuick 2.12\nimport Oru.Wy.Qml 1.0\nSplashScreen { objectName: \"splash\" }");
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    // The cast gives null both when creation failed and when the root object is not a window, so
    // this covers either case.
    ASSERT_NE(window, nullptr) << engine.errors.join(QStringLiteral("\n")).toStdString();
    EXPECT_THAT(engine.warnings, IsEmpty());
    EXPECT_EQ(window->width(), 658);
    EXPECT_EQ(window->height(), 310);
    EXPECT_TRUE(window->flags().testFlag(Qt::SplashScreen));
    EXPECT_EQ(window->color(), QColor(Qt::transparent));
    const QRect screen = window->screen()->geometry();
    // The screen's own origin is added because a screen need not start at 0. On a 1920 x 1080
    // screen at the origin the window sits at (1920 - 658) / 2 = 631 and (1080 - 310) / 2 = 385.
    EXPECT_EQ(window->x(), screen.x() + (screen.width() - 658) / 2);
    EXPECT_EQ(window->y(), screen.y() + (screen.height() - 310) / 2);
    EXPECT_TRUE(window->isVisible());
    QStringList texts;
    // Collects the text of every item that has such a property, so the check does not depend on
    // the window's inner structure or object names.
    for (QQuickItem* item : window->findChildren<QQuickItem*>())
        if (item->property("text").isValid())
            texts << item->property("text").toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("V 3.4"))) << texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Starting"))) << texts.join(QStringLiteral("|")).toStdString();

    // The window already exists here, so these calls check that its visibility follows later
    // changes and not only the initial value.
    viewModel.Close();
    EXPECT_FALSE(window->isVisible());
    viewModel.Open();
    EXPECT_TRUE(window->isVisible());
}

} // namespace
