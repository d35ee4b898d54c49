// A library preloaded into a QML program under test: it reports the named objects' properties to a file and delivers clicks and keys (see QmlProbe.h).
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSaveFile>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The objects of every top-level window: the windows, their items and the
// items' QObject children, each once.
void Collect(QObject* object, QList<QObject*>& found, QSet<QObject*>& seen)
{
    if (object == nullptr || seen.contains(object))
        return;
    seen.insert(object);
    found.append(object);
    for (QObject* child : object->children())
        Collect(child, found, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            Collect(child, found, seen);
    }
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        Collect(window->contentItem(), found, seen);
}

QList<QObject*> Objects()
{
    QList<QObject*> found;
    QSet<QObject*> seen;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        Collect(window, found, seen);
    return found;
}

// Line ends and backslashes escaped, so that each value stays on its line.
QString Escaped(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

void WriteReport()
{
    const char* path = std::getenv("ORU_QML_PROBE_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    QString text;
    for (QObject* object : Objects()) {
        if (object->objectName().isEmpty())
            continue;
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isReadable())
                continue;
            const QVariant value = property.read(object);
            if (!value.canConvert<QString>())
                continue;
            text += object->objectName() + "." + property.name() + "=" + Escaped(value.toString()) + "\n";
        }
    }
    // Written whole under a temporary name first: a reader never sees half a report.
    QSaveFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}

// An item by object name (a window of that name stands for its content item), else the
// first whose "text" property is `name`.
QQuickItem* FindItem(const QString& name)
{
    QQuickItem* byText = nullptr;
    for (QObject* object : Objects()) {
        if (auto* window = qobject_cast<QQuickWindow*>(object); window != nullptr && window->objectName() == name)
            return window->contentItem();
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item == nullptr)
            continue;
        if (item->objectName() == name)
            return item;
        if (byText == nullptr && item->property("text").toString() == name)
            byText = item;
    }
    return byText;
}

void Click(QQuickItem& item)
{
    QQuickWindow* window = item.window();
    if (window == nullptr)
        return;
    const QPointF local(item.width() / 2, item.height() / 2);
    const QPointF scene = item.mapToScene(local);
    const QPointF global = window->mapToGlobal(scene.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

// A press in the middle of the item, ten moves by (dx, dy) in all, 16 ms apart
// by their time stamps, and the release: a swipe.
void Drag(QQuickItem& item, int dx, int dy)
{
    QQuickWindow* window = item.window();
    if (window == nullptr)
        return;
    const QPointF start = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    ulong timestamp = static_cast<ulong>(QDateTime::currentMSecsSinceEpoch());
    auto send = [&](QEvent::Type type, const QPointF& scene, Qt::MouseButtons buttons) {
        const QPointF global = window->mapToGlobal(scene.toPoint());
        QMouseEvent event(type, scene, scene, global, Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window, &event);
        timestamp += 16;
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    constexpr int Steps = 10;
    for (int step = 1; step <= Steps; ++step)
        send(QEvent::MouseMove, start + QPointF(dx * step / Steps, dy * step / Steps), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(dx, dy), Qt::NoButton);
}

void Key(QQuickItem& item, const QString& keyName)
{
    QQuickWindow* window = item.window();
    const QKeySequence sequence = QKeySequence::fromString(keyName);
    if (window == nullptr || sequence.isEmpty())
        return;
    item.forceActiveFocus();
    const int combined = sequence[0];
    const int key = combined & ~Qt::KeyboardModifierMask;
    const auto modifiers = static_cast<Qt::KeyboardModifiers>(combined & Qt::KeyboardModifierMask);
    const QString text = keyName.size() == 1 ? keyName : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window, &release);
}

// One command line: "report", "click NAME", "drag NAME DX DY", "key NAME KEY" or "grab FILE"; every command
// ends with a fresh report, so that the test sees its effect.
void Execute(const QString& line)
{
    const QString command = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1);
    if (command == "click") {
        if (QQuickItem* item = FindItem(rest))
            Click(*item);
    } else if (command == "drag") {
        const QString name = rest.section(' ', 0, -3);
        if (QQuickItem* item = FindItem(name))
            Drag(*item, rest.section(' ', -2, -2).toInt(), rest.section(' ', -1).toInt());
        // The view settles on its page in its animation's time: the report waits for it.
        QTimer::singleShot(500, QCoreApplication::instance(), &WriteReport);
        return;
    } else if (command == "grab") {
        // The software scene graph cannot grab a window itself: the screen's copy of it.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->screen() != nullptr) {
                window->screen()->grabWindow(window->winId()).save(rest, "PNG");
                break;
            }
        }
    } else if (command == "key") {
        const QString key = rest.section(' ', -1);
        const QString name = rest.section(' ', 0, -2);
        if (QQuickItem* item = FindItem(name))
            Key(*item, key);
    }
    WriteReport();
}

class CommandReader : public QObject
{
public:
    CommandReader(int fd, QObject* parent) : QObject(parent), _fd(fd), _notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&_notifier, &QSocketNotifier::activated, this, [this] { Read(); });
    }

private:
    void Read()
    {
        char buffer[512];
        const ssize_t got = read(_fd, buffer, sizeof buffer);
        if (got <= 0) {
            // The test closed its end.
            _notifier.setEnabled(false);
            return;
        }
        _pending.append(buffer, static_cast<int>(got));
        for (int end = _pending.indexOf('\n'); end >= 0; end = _pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(_pending.left(end));
            _pending.remove(0, end + 1);
            Execute(line);
        }
    }

    const int _fd;
    QSocketNotifier _notifier;
    QByteArray _pending;
};

// Runs once the event loop runs: the window exists by then.
void Begin()
{
    if (const char* input = std::getenv("ORU_QML_PROBE_INPUT")) {
        const int fd = std::atoi(input);
        if (fd > 2)
            new CommandReader(fd, QCoreApplication::instance());
    }
    WriteReport();
}

void Install()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &Begin);
}

__attribute__((constructor)) void Register()
{
    qAddPreRoutine(&Install);
}

} // namespace
