// Entry point of the QML tests: a Qt GUI application on the offscreen platform with the
// software scene graph, so that Qt Quick windows show without a display or OpenGL.
#include "support/ProcessState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Qt 5.15's offscreen platform never frees what it makes for its screen: the sanitizer
// build's leak check leaves out what the application's constructor allocates.
std::unique_ptr<QGuiApplication> MakeApplication(int& argc, char** argv)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    auto application = std::make_unique<QGuiApplication>(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return application;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Qt warns about a missing or shared runtime folder; this one is private to the run.
    QTemporaryDir runtimeFolder(QDir::tempPath() + QStringLiteral("/oru-qml-tests-XXXXXX"));
    if (runtimeFolder.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    const auto application = MakeApplication(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Oru::Testing::ProcessStateListener);
    return RUN_ALL_TESTS();
}
