// Entry point of the QML tests: a Qt GUI application on the offscreen platform with the
// software scene graph, so that Qt Quick windows show without a display or OpenGL.
#include "support/PrivateMounts.h"
#include "support/ProcessState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Qt 5.15 frees some of Qt Quick's and its offscreen platform's objects only in teardown
// that does not run at exit (the platform's screen, the software scene graph's textures
// of cached images). The sanitizer build's leak check leaves those out: by the function
// that made them, which needs whole stacks (Qt is built without frame pointers).
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n"
           "leak:QQuickPixmap::load\n"
           "leak:QQuickImage::updatePaintNode\n";
}
#endif

int main(int argc, char** argv)
{
    // Before any thread: the namespace is the whole process's.
    Oru::Testing::EnterTestMountNamespace();
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // Qt warns about a missing or shared runtime folder; this one is private to the run.
    QTemporaryDir runtimeFolder(QDir::tempPath() + QStringLiteral("/oru-qml-tests-XXXXXX"));
    if (runtimeFolder.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    QGuiApplication application(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Oru::Testing::ProcessStateListener);
    return RUN_ALL_TESTS();
}
