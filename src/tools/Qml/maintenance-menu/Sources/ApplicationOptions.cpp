// The maintenance menu's options from the environment and the command line.
#include "Sources/ApplicationOptions.h"

#include "Sources/ChildPrograms.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <ios>

namespace {

// "true" or "on" in any letter case, or exactly "1"; nothing is trimmed.
bool IsTrue(const QString& text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// Gives a word that IsTrue reads back as the same value, so a field survives its trip through the
// parser as text: true becomes "true" and then true again.
QString ToText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ApplicationOptions::ApplicationOptions(Oru::Wy::Qt::Core::IProcessFactory& processes, Oru::Wy::Core::ILogger* logger)
    : _processes(processes), _logger(logger)
{
    const QString device = QString::fromStdString(GetEnv("QT_QPA_EGLFS_FB"));
    // Eight characters are the length of the name compared, so text after it does not matter:
    // "/dev/FB2:x" matches and "/dev/fb0" does not. An unset variable gives an empty text, hence
    // no HDMI, a full screen and no mouse.
    _hdmi = device.left(8).compare(QLatin1String("/dev/fb2"), Qt::CaseInsensitive) == 0;
    _mouse = _hdmi;
    _fullScreen = !_hdmi;
}

void ApplicationOptions::Parse(int argc, char** argv, const char* description)
{
    QCommandLineParser parser;
    if (description != nullptr)
        parser.setApplicationDescription(QString::fromLocal8Bit(description));

    // The current fields serve as the defaults, so the constructor's choice by output has to come
    // first. Without -m, value() returns this default and the field gets its old value back.
    const QCommandLineOption mouse({"m", "mouse"}, "Display mouse", "bool", ToText(_mouse));
    const QCommandLineOption fullScreen({"f", "fullscreen"}, "Fullscreen mode", "bool", ToText(_fullScreen));
    const QCommandLineOption scale({"s", "scale"}, "Scale x", "value", QString::number(_scale, 'g', 1));
    const QCommandLineOption trace({"t", "trace"}, "Trace mode", "bool", ToText(_traceTessolan));
    const QCommandLineOption testDriver(QStringList{"testDriver"}, "TestDriver mode", "bool", ToText(_testDriver));
    const QCommandLineOption webServer(QStringList{"webServer"}, "WebServer mode", "bool", ToText(_webServer));
    const QCommandLineOption frameRate({"r", "rate", "frameRate"}, "Display frame rate", "bool",
                                       ToText(_frameRateVisible));
    // Registration has to precede process(), which rejects an option it does not know. The list
    // holds pointers, so no option is copied into it.
    for (const QCommandLineOption* option : {&mouse, &fullScreen, &scale, &trace, &testDriver, &webServer, &frameRate})
        parser.addOption(*option);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Prints the parser's message and ends the process with 1 on a rejected command line.
    parser.process(arguments);

    // Text that IsTrue does not accept turns the option off instead of failing: "-m yes" gives
    // false.
    _mouse = IsTrue(parser.value(mouse));
    _fullScreen = IsTrue(parser.value(fullScreen));
    _frameRateVisible = IsTrue(parser.value(frameRate));
    _traceTessolan = IsTrue(parser.value(trace));
    _testDriver = IsTrue(parser.value(testDriver));
    _webServer = IsTrue(parser.value(webServer));
    if (_hdmi) {
        bool converted = false;
        const double value = parser.value(scale).toDouble(&converted);
        if (converted)
            _scale = value;
    }
}

std::string ApplicationOptions::GetEnv(const std::string& name)
{
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

bool ApplicationOptions::IsVncServerRunning() const
{
    // Blocks until pidof ends, since the check sets no time-out.
    return IsProcessRunning(_processes, "framebuffer-vncserver");
}

bool ApplicationOptions::IsSshRunning() const
{
    return IsProcessRunning(_processes, "sshd");
}

bool ApplicationOptions::IsTelnetRunning() const
{
    return IsProcessRunning(_processes, "telnetd");
}

std::string ApplicationOptions::GetControllerOptions() const
{
    std::string text;
    // The later parts bring their own leading space, so no separator is needed between them: trace
    // and web server on give "--trace true --webServer true".
    if (_traceTessolan)
        text += "--trace true";
    if (_testDriver)
        text += " --testDriver true";
    if (_webServer)
        text += " --webServer true";
    return text;
}

namespace Oru::Maintenance::Domain {

std::ostream& operator<<(std::ostream& stream, const IApplicationOptions& options)
{
    stream << std::boolalpha << "ARM" << " build" << " hmdi:" << options.IsHdmi()
           << " fullscreen:" << options.IsFullScreen() << " scale: " << options.GetScale()
           << " mouse:" << options.IsMouse() << " traceTessolan:" << options.IsTraceTessolan()
           << " testDriver:" << options.IsTestDriver() << " webServer:" << options.IsWebServer()
           << " frameRate:" << options.IsFrameRateVisible() << " VNC:" << options.IsVncServerRunning()
           << " SSH:" << options.IsSshRunning() << " Telnet:" << options.IsTelnetRunning();
    return stream;
}

} // namespace Oru::Maintenance::Domain
