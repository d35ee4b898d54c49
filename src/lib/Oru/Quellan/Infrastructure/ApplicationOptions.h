// The launcher's options from its two option files and its command line.
#pragma once

#include "Oru/Quellan/Domain/IApplicationOptions.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace Oru::Quellan::Infrastructure {

// Used on the Qt main thread only.
class ApplicationOptions : public Oru::Quellan::Domain::IApplicationOptions
{
public:
    // `optionFolder` holds "controller.txt" and "qml.txt"; it ends with a slash.
    explicit ApplicationOptions(Oru::Wy::Core::ILoggerFactory& loggers, std::string optionFolder = "/tmp/");

    // Reads "controller.txt", then "qml.txt", then the command line. An unknown option
    // or a missing value prints the parser's message and ends the process with 1; the
    // help and version options on the command line print and end it with 0.
    void Parse(int argc, char** argv);

    double GetScale() const override { return _scale; }
    bool IsHdmi() const override { return _hdmi; }
    bool IsFullScreen() const override { return _fullScreen; }
    bool IsFrameLess() const override { return _frameLess; }
    bool IsMouse() const override { return _mouse; }
    bool IsTrace() const override { return _trace; }
    bool IsTestDriver() const override { return _testDriver; }
    bool IsWebServer() const override { return _webServer; }
    bool IsFrameRateVisible() const override { return _frameRateVisible; }
    std::string GetControllerOptions() const override;

    void SetScale(double scale) override { _scale = scale; }
    void SetHdmi(bool on) override { _hdmi = on; }
    void SetFullScreen(bool on) override { _fullScreen = on; }
    void SetFrameLess(bool on) override { _frameLess = on; }
    void SetMouse(bool on) override { _mouse = on; }
    void SetTestDriver(bool on) override { _testDriver = on; }
    void SetWebServer(bool on) override { _webServer = on; }
    void SetFrameRateVisible(bool on) override { _frameRateVisible = on; }

    // "true" or "on" in any letter case, or exactly "1".
    static bool IsTrue(const QString& value);
    static std::string ToString(bool value);

    // "exe" and the blank-separated words of the first line (at most 255 bytes, one final
    // line end dropped) of the option file `name`; empty when the file is missing, cannot
    // be read, or is no regular file owned by root or this user and closed to writes by
    // group and others (that last with a Warning naming the file).
    QStringList ReadOptions(const std::string& name);

private:
    void ParseControllerOptions(QCommandLineParser& parser, const QStringList& words);
    void ParseQmlOptions(QCommandLineParser& parser, const QStringList& words);
    void SetDefaultControllerOptions(QCommandLineParser& parser);
    void SetDefaultQmlOptions(QCommandLineParser& parser);
    void ReadControllerOptions(QCommandLineParser& parser);
    void ReadQmlOptions(QCommandLineParser& parser);
    void LogOptions();

    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    const std::string _optionFolder;

    QCommandLineOption _traceOption;
    QCommandLineOption _testDriverOption;
    QCommandLineOption _webServerOption;
    QCommandLineOption _scaleOption;
    QCommandLineOption _mouseOption;
    QCommandLineOption _fullScreenOption;
    QCommandLineOption _frameLessOption;
    QCommandLineOption _frameRateOption;
    bool _controllerOptionsAdded = false;
    bool _qmlOptionsAdded = false;

    double _scale = 1.0;
    bool _hdmi;
    bool _fullScreen;
    bool _frameLess = false;
    bool _mouse;
    bool _trace = false;
    bool _testDriver = false;
    bool _webServer = false;
    bool _frameRateVisible = false;
};

} // namespace Oru::Quellan::Infrastructure
