// Entry point of the QML tests: a Qt GUI application on the offscreen platform with the
// software scene graph, so that Qt Quick windows show without a display or OpenGL.
#include "support/ProcessState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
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
