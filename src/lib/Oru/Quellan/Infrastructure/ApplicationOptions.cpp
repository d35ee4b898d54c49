// The launcher's options from its two option files and its command line.
#include "Oru/Quellan/Infrastructure/ApplicationOptions.h"

#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Qt/Core/Files/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Oru::Quellan::Infrastructure {

namespace {

// Longest first line read from an option file, its line end included.
constexpr std::size_t MaximumLineBytes = 255;

// Compares only the first eight bytes, ignoring case, so text after "/dev/fb2" does not matter. An
// unset variable yields an empty array and thus false.
bool IsHdmiOutput()
{
    const QByteArray device = qgetenv("QT_QPA_EGLFS_FB");
    return device.left(8).toLower() == "/dev/fb2";
}

// Owned by root or this user and not writable by group or others; otherwise false with the reason.
bool IsTrusted(const struct stat& status, std::string& problem)
{
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        problem = "it is owned by neither root nor the launcher's user";
        return false;
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = "group or others may write it";
        return false;
    }
    return true;
}

// The first line, at most MaximumLineBytes bytes after each "\r\n" became "\n".
std::string ReadFirstLine(int fd)
{
    std::string line;
    // Remembers across read calls that the last stored byte was '\r', so a "\r\n" split between
    // two buffers is still joined.
    bool carriageReturn = false;
    char buffer[512];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop, and the bytes gathered so far are
        // returned.
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            // Tested before the length limit, because replacing the stored '\r' does not lengthen
            // the line: "ab\r\n" becomes "ab\n", and a '\r' stored as byte 255 can still be joined
            // with its '\n'.
            if (carriageReturn) {
                carriageReturn = false;
                if (c == '\n') {
                    line.back() = '\n';
                    return line;
                }
            }
            // A longer line is cut here and returned without a line end.
            if (line.size() == MaximumLineBytes)
                return line;
            line.push_back(c);
            if (c == '\n')
                return line;
            carriageReturn = c == '\r';
        }
    }
    return line;
}

} // namespace

// The display decides the defaults: with HDMI output the window is not full screen and the mouse
// is shown, otherwise the reverse. Since _fullScreen and _mouse are computed from _hdmi, the class
// must declare _hdmi before them.
ApplicationOptions::ApplicationOptions(Oru::Wy::Core::ILoggerFactory& loggers, std::string optionFolder)
    : _logger(loggers.Create("ApplicationOptions")),
      _optionFolder(std::move(optionFolder)),
      _traceOption(QStringList{"t", "trace"}, "Trace", "bool"),
      _testDriverOption(QStringList{"testDriver"}, "TestDriver mode", "bool"),
      _webServerOption(QStringList{"webServer"}, "Web Server mode", "bool"),
      _scaleOption(QStringList{"s", "scale"}, "Scale x", "value"),
      _mouseOption(QStringList{"m", "mouse"}, "Display mouse", "bool"),
      _fullScreenOption(QStringList{"f", "fullscreen"}, "Fullscreen mode", "bool"),
      _frameLessOption(QStringList{"frameless"}, "Frameless (no border on window)", "bool"),
      _frameRateOption(QStringList{"r", "rate", "frameRate"}, "Display frame rate", "bool"),
      _hdmi(IsHdmiOutput()),
      _fullScreen(!_hdmi),
      _mouse(_hdmi)
{
    // Logs the defaults; Parse does not log the values it changes.
    LogOptions();
}

void ApplicationOptions::LogOptions()
{
    ORU_LOG_DEBUG(_logger, "Scale : " << _scale << ", HDMI enabled : " << ToString(_hdmi) << ", Full Screen : "
                                      << ToString(_fullScreen) << ", Frame Less : " << ToString(_frameLess)
                                      << ", Mouse enabled : " << ToString(_mouse) << ", Trace : " << ToString(_trace)
                                      << ", Test Driver enabled : " << ToString(_testDriver)
                                      << ", Web Server enabled : " << ToString(_webServer)
                                      << ", Frame Rate : " << ToString(_frameRateVisible));
}

// Applies controller.txt, then qml.txt, then the command line, so a later source overrides an
// earlier one. An option missing from a source keeps its value: "-s 2" in qml.txt holds unless the
// command line also gives a scale.
void ApplicationOptions::Parse(int argc, char** argv)
{
    QCommandLineParser parser;

    const QStringList controllerWords = ReadOptions("controller.txt");
    if (!controllerWords.isEmpty())
        ParseControllerOptions(parser, controllerWords);

    const QStringList qmlWords = ReadOptions("qml.txt");
    if (!qmlWords.isEmpty())
        ParseQmlOptions(parser, qmlWords);

    // Help and version are added after the option files are parsed, so they are known only on the
    // command line.
    parser.setApplicationDescription("Vodoze Dovuze");
    parser.addHelpOption();
    parser.addVersionOption();
    SetDefaultControllerOptions(parser);
    SetDefaultQmlOptions(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.process(arguments);
    ReadQmlOptions(parser);
    ReadControllerOptions(parser);
}

void ApplicationOptions::ParseControllerOptions(QCommandLineParser& parser, const QStringList& words)
{
    SetDefaultControllerOptions(parser);
    // process ends the program on an unknown option, so at this point the file may use only the
    // controller options.
    parser.process(words);
    ReadControllerOptions(parser);
}

void ApplicationOptions::ParseQmlOptions(QCommandLineParser& parser, const QStringList& words)
{
    SetDefaultQmlOptions(parser);
    parser.process(words);
    ReadQmlOptions(parser);
}

void ApplicationOptions::SetDefaultControllerOptions(QCommandLineParser& parser)
{
    // All three passes share one parser, which refuses an option name it already has; the flag
    // keeps a group from being added again.
    if (_controllerOptionsAdded)
        return;
    parser.addOption(_traceOption);
    parser.addOption(_testDriverOption);
    parser.addOption(_webServerOption);
    _controllerOptionsAdded = true;
}

void ApplicationOptions::SetDefaultQmlOptions(QCommandLineParser& parser)
{
    if (_qmlOptionsAdded)
        return;
    parser.addOption(_scaleOption);
    parser.addOption(_mouseOption);
    parser.addOption(_fullScreenOption);
    parser.addOption(_frameLessOption);
    parser.addOption(_frameRateOption);
    _qmlOptionsAdded = true;
}

// Reads the result of the latest process call only. The isSet tests matter: an absent option has
// an empty value, which IsTrue would turn into false.
void ApplicationOptions::ReadControllerOptions(QCommandLineParser& parser)
{
    if (parser.isSet(_traceOption))
        _trace = IsTrue(parser.value(_traceOption));
    if (parser.isSet(_testDriverOption))
        _testDriver = IsTrue(parser.value(_testDriverOption));
    if (parser.isSet(_webServerOption))
        _webServer = IsTrue(parser.value(_webServerOption));
}

void ApplicationOptions::ReadQmlOptions(QCommandLineParser& parser)
{
    if (parser.isSet(_mouseOption))
        _mouse = IsTrue(parser.value(_mouseOption));
    if (parser.isSet(_fullScreenOption))
        _fullScreen = IsTrue(parser.value(_fullScreenOption));
    if (parser.isSet(_frameRateOption))
        _frameRateVisible = IsTrue(parser.value(_frameRateOption));
    if (parser.isSet(_scaleOption)) {
        bool ok = false;
        const double scale = parser.value(_scaleOption).toDouble(&ok);
        // Text that is not a number, such as "1,5", leaves the previous scale in place.
        if (ok)
            _scale = scale;
    }
    // The frame-less option is parsed but never applied; only SetFrameLess changes it.
}

// With both modes on the text is "--testDriver true --webServer true", with neither it is empty.
// The trace option is not passed on.
std::string ApplicationOptions::GetControllerOptions() const
{
    std::string text;
    if (_testDriver)
        text = "--testDriver true";
    if (_webServer)
        text += text.empty() ? "--webServer true" : " --webServer true";
    return text;
}

// "TRUE", "On" and "1" are true; everything else, "yes" and empty text included, is false.
bool ApplicationOptions::IsTrue(const QString& value)
{
    return value.compare("true", Qt::CaseInsensitive) == 0 || value.compare("on", Qt::CaseInsensitive) == 0 ||
           value == "1";
}

std::string ApplicationOptions::ToString(bool value)
{
    return value ? "true" : "false";
}

QStringList ApplicationOptions::ReadOptions(const std::string& name)
{
    // Plain concatenation, so the folder must end with a slash.
    const std::string path = _optionFolder + name;
    struct stat status {};
    // A missing file is normal and gives an empty list without a warning.
    if (lstat(path.c_str(), &status) != 0)
        return {};
    std::string problem;
    const int fd = Oru::Wy::Qt::Core::OpenRegularFile(path, O_RDONLY, 0, Oru::Wy::Qt::Core::FileAccess::Any,
                                                      &problem);
    if (fd < 0) {
        ORU_LOG_WARNING(_logger, "Option file " << path << " ignored: " << problem);
        return {};
    }
    // Checks the opened descriptor, not the path, so the verdict concerns the very file that is
    // read next.
    if (fstat(fd, &status) != 0 || !IsTrusted(status, problem)) {
        // An empty problem means fstat itself failed; errno is read before close can change it.
        if (problem.empty())
            problem = std::strerror(errno);
        close(fd);
        ORU_LOG_WARNING(_logger, "Option file " << path << " ignored: " << problem);
        return {};
    }
    std::string line = ReadFirstLine(fd);
    close(fd);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();

    // The parser skips the first word as the program name. "-s 2  -m on" gives exe, -s, 2, -m, on;
    // quotes are not interpreted, so a value cannot contain a space. An empty file gives just exe,
    // which sets nothing.
    QStringList words{"exe"};
    words << QString::fromUtf8(line.data(), static_cast<int>(line.size())).split(' ', Qt::SkipEmptyParts);
    return words;
}

} // namespace Oru::Quellan::Infrastructure
