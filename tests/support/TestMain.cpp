// Test entry point: a Qt core application for the tests that run an event loop, and the process-state resets.
#include "support/PrivateMounts.h"
#include "support/ProcessState.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Before any thread: the namespace is the whole process's.
    Oru::Testing::EnterTestMountNamespace();
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication application(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Oru::Testing::ProcessStateListener);
    return RUN_ALL_TESTS();
}
