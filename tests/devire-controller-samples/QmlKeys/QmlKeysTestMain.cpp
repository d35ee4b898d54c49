// Entry point of the QML keys tests: no Qt application of its own (each test makes the program's), offscreen, and a message handler that fails a test on a cross-thread warning.
#include "support/PrivateMounts.h"
#include "support/ProcessState.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Qt's warnings about objects used from the wrong thread all name a thread.
void FailOnThreadWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains("thread", Qt::CaseInsensitive))
        ADD_FAILURE() << "Qt warned: " << message.toStdString();
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread: the namespace is the whole process's.
    Oru::Testing::EnterTestMountNamespace();
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    std::string runtime = (std::filesystem::temp_directory_path() / "oru-qml-keys-XXXXXX").string();
    if (mkdtemp(runtime.data()) != nullptr)
        qputenv("XDG_RUNTIME_DIR", runtime.c_str());
    qInstallMessageHandler(&FailOnThreadWarning);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Oru::Testing::ProcessStateListener);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return result;
}
