// The logger manager's installation and hand-out rules.
#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using oru::logging::ILogger;
using oru::logging::INestedDiagnosticContext;
using oru::logging::LoggerManager;

namespace {

// A back end that tells when it is destroyed and which loggers it made.
class FakeFactory : public oru::logging::ILoggerFactory
{
public:
    // The counter is held by reference and written in the destructor, so it must outlive the
    // factory. The tests therefore declare their counters before the manager that owns the
    // factory.
    FakeFactory(std::string id, int& destroyed) : _id(std::move(id)), _destroyed(destroyed) {}
    ~FakeFactory() override { ++_destroyed; }

    ILogger* Create(const std::string& name) override
    {
        // The first request for a name makes the logger and later ones return the same pointer.
        // The factory keeps ownership, so the pointer ends with it.
        auto& logger = _loggers[name];
        if (!logger)
            logger = std::make_unique<Oru::Testing::RecordingLogger>();
        return logger.get();
    }
    INestedDiagnosticContext* CreateNDC() override { return nullptr; }

    // Looks without creating: null means that Create was never called with this name.
    ILogger* Find(const std::string& name) { return _loggers.count(name) ? _loggers[name].get() : nullptr; }

private:
    std::string _id;
    int& _destroyed;
    std::map<std::string, std::unique_ptr<ILogger>> _loggers;
};

} // namespace

// Without a factory GetLoggerPtr and GetNDC return null and, as warnings are off by default, print
// nothing. GetLogger throws instead, with the requested name in its text, which is compared letter
// by letter.
TEST(LoggerManagerTest, NoFactoryGivesNullAndThrowsForOldCallers)
{
    LoggerManager manager;
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, manager.GetLoggerPtr("main"));
    EXPECT_EQ(nullptr, manager.GetNDC());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    try {
        manager.GetLogger("main");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("You have created the logger main before calling SetFactory. This method is deprecrated: you "
                     "should call GetLoggerPtr instead.",
                     e.what());
    }
}

TEST(LoggerManagerTest, WarningsWhenEnabled)
{
    LoggerManager manager;
    // Turns on the warnings; the logger's one carries the requested name.
    manager.PrintWarning();
    testing::internal::CaptureStderr();
    manager.GetLoggerPtr("net");
    manager.GetNDC();
    EXPECT_EQ("WARNING: returned logger for net is nullptr while SetFactory is not called\n"
              "WARNING: returned NDC is nullptr while SetFactory is not called\n",
              testing::internal::GetCapturedStderr());
}

TEST(LoggerManagerTest, ReplacingBeforeHandOutDestroysOld)
{
    int destroyedA = 0, destroyedB = 0;
    LoggerManager manager;
    EXPECT_TRUE(manager.SetFactory(std::make_unique<FakeFactory>("A", destroyedA)));
    auto b = std::make_unique<FakeFactory>("B", destroyedB);
    // Taken before the move, since the manager owns the factory afterwards; Find needs it to show
    // that the logger came from B.
    FakeFactory* rawB = b.get();
    EXPECT_TRUE(manager.SetFactory(std::move(b)));
    // The replaced factory is destroyed within SetFactory, not when the manager ends.
    EXPECT_EQ(1, destroyedA);
    EXPECT_EQ(0, destroyedB);
    ILogger* logger = manager.GetLoggerPtr("x");
    EXPECT_EQ(rawB->Find("x"), logger);
    EXPECT_EQ(logger, manager.GetLoggerPtr("x"));
}

TEST(LoggerManagerTest, LockedOnceLoggerHandedOut)
{
    int destroyedA = 0, destroyedB = 0;
    {
        LoggerManager manager;
        auto a = std::make_unique<FakeFactory>("A", destroyedA);
        FakeFactory* rawA = a.get();
        EXPECT_TRUE(manager.SetFactory(std::move(a)));
        ILogger* logger = manager.GetLoggerPtr("any");
        // A logger of A is already in use, and destroying A would leave its pointer dangling. The
        // manager therefore keeps A and returns false, and the refused B is destroyed at once.
        EXPECT_FALSE(manager.SetFactory(std::make_unique<FakeFactory>("B", destroyedB)));
        EXPECT_EQ(1, destroyedB);
        EXPECT_EQ(0, destroyedA);
        EXPECT_EQ(logger, rawA->Find("any"));
        ILogger* other = manager.GetLogger("other");
        EXPECT_EQ(rawA->Find("other"), other);
    }
    // The inner scope has ended the manager, and the factory it owned went with it: the count goes
    // from 0 to 1.
    EXPECT_EQ(1, destroyedA);
}

TEST(LoggerManagerTest, NullHandOutOrContextDoesNotLock)
{
    int destroyed = 0;
    LoggerManager manager;
    // A null result hands out nothing that a later factory could invalidate, so it does not lock
    // the manager. It is not remembered either: the same name gives a real logger at the end.
    ILogger* early = manager.GetLoggerPtr("early");
    EXPECT_EQ(nullptr, early);
    EXPECT_TRUE(manager.SetFactory(std::make_unique<FakeFactory>("A", destroyed)));
    // Asking for the context does not lock the manager, so B may still replace A.
    manager.GetNDC();
    EXPECT_TRUE(manager.SetFactory(std::make_unique<FakeFactory>("B", destroyed)));
    EXPECT_NE(nullptr, manager.GetLoggerPtr("early"));
}

// Reset must unlock a manager that handed out loggers, as if it were new.
TEST(LoggerManagerTest, ResetDropsTheFactoryAndUnlocks)
{
    int destroyedA = 0, destroyedB = 0;
    LoggerManager manager;
    // Switched on only to show that Reset switches it off again: the request after Reset returns
    // null without a warning.
    manager.PrintWarning();
    EXPECT_TRUE(manager.SetFactory(std::make_unique<FakeFactory>("A", destroyedA)));
    EXPECT_NE(nullptr, manager.GetLoggerPtr("any"));

    // Destroys the factory together with its loggers, so pointers handed out before must not be
    // used afterwards.
    manager.Reset();
    EXPECT_EQ(1, destroyedA);
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, manager.GetLoggerPtr("any"));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    auto b = std::make_unique<FakeFactory>("B", destroyedB);
    FakeFactory* rawB = b.get();
    EXPECT_TRUE(manager.SetFactory(std::move(b)));
    ILogger* logger = manager.GetLoggerPtr("x");
    EXPECT_EQ(rawB->Find("x"), logger);
    EXPECT_EQ(0, destroyedB);
}
