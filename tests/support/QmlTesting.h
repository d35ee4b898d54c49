// Helpers of the QML tests: recording Qt's and the QML engine's messages, building
// components from QML text and showing windows on the offscreen platform.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>

// Failure messages show Qt's strings and colours as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QColor& colour, std::ostream* out)
{
    *out << colour.name(QColor::HexArgb).toStdString();
}

namespace Oru::Testing {

// Records every Qt message of warning level and above while it exists, and lets the
// earlier handler see them too. One at a time; the test entry point's state reset
// removes the handler after each test in any case.
class QtMessageRecorder
{
public:
    QtMessageRecorder() { _previous = qInstallMessageHandler(&QtMessageRecorder::Handle); Current() = this; }
    ~QtMessageRecorder()
    {
        Current() = nullptr;
        qInstallMessageHandler(_previous);
    }
    QtMessageRecorder(const QtMessageRecorder&) = delete;
    QtMessageRecorder& operator=(const QtMessageRecorder&) = delete;

    // "<category>: <text>" of each recorded message.
    const QStringList& Messages() const { return _messages; }
    // The texts of the warnings of the default category.
    QStringList DefaultWarnings() const { return _defaultWarnings; }

private:
    static QtMessageRecorder*& Current()
    {
        static QtMessageRecorder* current = nullptr;
        return current;
    }

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageRecorder* recorder = Current();
        if (recorder != nullptr && type != QtDebugMsg && type != QtInfoMsg) {
            const QString category = QString::fromUtf8(context.category != nullptr ? context.category : "default");
            recorder->_messages << category + QStringLiteral(": ") + text;
            if (type == QtWarningMsg && category == QLatin1String("default"))
                recorder->_defaultWarnings << text;
        }
    }

    QtMessageHandler _previous = nullptr;
    QStringList _messages;
    QStringList _defaultWarnings;
};

// A QML engine whose warnings are collected instead of printed.
class RecordingEngine
{
public:
    RecordingEngine()
    {
        engine->setOutputWarningsToStandardError(false);
        QObject::connect(engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings << error.toString();
        });
    }

    // An object made from the QML text, owned by the caller; null with the component's
    // errors in `errors` when it cannot be made.
    std::unique_ptr<QObject> Create(const QByteArray& qml)
    {
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Test.qml")));
        std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
        errors.clear();
        for (const QQmlError& error : component.errors())
            errors << error.toString();
        return object;
    }

    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    QStringList warnings;
    QStringList errors;
};

// The window's item of the given object name, or null.
template <typename T = QObject>
T* FindChild(QObject* root, const char* objectName)
{
    return root->findChild<T*>(QString::fromLatin1(objectName));
}

// Shows the window and waits until it can receive input and be grabbed.
inline bool ShowWindow(QQuickWindow* window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// What the window shows now (the software scene graph cannot grab the window itself).
inline QImage GrabWindow(QQuickWindow* window)
{
    QTest::qWait(50);
    return window->screen()->grabWindow(window->winId()).toImage();
}

} // namespace Oru::Testing
