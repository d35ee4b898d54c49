// The maintenance menu's options from the environment and the command line.
#pragma once

#include "Sources/IApplicationOptions.h"

#include "Oru/Wy/Core/Logging/ILogger.h"

#include <string>

namespace Oru::Wy::Qt::Core {
class IProcessFactory;
} // namespace Oru::Wy::Qt::Core

// Main thread only.
class ApplicationOptions : public Oru::Maintenance::Domain::IApplicationOptions
{
public:
    // The HDMI output is in use when QT_QPA_EGLFS_FB begins with "/dev/fb2" in any letter
    // case: then the window is not full screen and shows the mouse. `processes` runs the
    // service checks and must outlive the options; `logger` may be null.
    ApplicationOptions(Oru::Wy::Qt::Core::IProcessFactory& processes, Oru::Wy::Core::ILogger* logger);

    // Reads the options from the whole command line, the program name first; an option not
    // given keeps its value, other arguments are left to the caller. An unknown option or
    // one without its value prints Qt's message and ends the process with exit code 1. The
    // scale is taken on the HDMI output only, and only when it is a number. `description`,
    // when not null, is the parser's application description.
    void Parse(int argc, char** argv, const char* description);

    // The variable's value; empty when it is not set.
    static std::string GetEnv(const std::string& name);

    double GetScale() const override { return _scale; }
    void SetScale(double scale) override { _scale = scale; }
    bool IsHdmi() const override { return _hdmi; }
    bool IsFullScreen() const override { return _fullScreen; }
    bool IsFrameLess() const override { return _frameLess; }
    bool IsMouse() const override { return _mouse; }
    bool IsTraceTessolan() const override { return _traceTessolan; }
    bool IsTestDriver() const override { return _testDriver; }
    bool IsWebServer() const override { return _webServer; }
    bool IsFrameRateVisible() const override { return _frameRateVisible; }
    bool IsVncServerRunning() const override;
    bool IsSshRunning() const override;
    bool IsTelnetRunning() const override;
    std::string GetControllerOptions() const override;
    void SetTraceTessolan(bool on) override { _traceTessolan = on; }
    void SetTestDriver(bool on) override { _testDriver = on; }
    void SetWebServer(bool on) override { _webServer = on; }
    void SetFrameRateVisible(bool on) override { _frameRateVisible = on; }

private:
    Oru::Wy::Qt::Core::IProcessFactory& _processes;
    Oru::Wy::Core::ILogger* const _logger;
    double _scale = 1.0;
    bool _hdmi = false;
    bool _fullScreen = false;
    bool _frameLess = false;
    bool _mouse = false;
    bool _traceTessolan = false;
    bool _testDriver = false;
    bool _webServer = false;
    bool _frameRateVisible = false;
};
