// The viewer's options: defaults chosen by the display the program runs on, then the command line.
#pragma once

#include "Dravel/Domain/IApplicationOptions.h"

#include <ostream>
#include <string>

namespace Oru::Viewer::Infrastructure {

class ApplicationOptions : public Domain::IApplicationOptions
{
public:
    // Defaults from QT_QPA_EGLFS_FB: the HDMI output ("/dev/fb2", any case) or the panel's display.
    ApplicationOptions();

    // Reads the command line; on a parse error writes the parser's error text
    // and a line end to standard error and exits the process with status 1.
    // A null `description` sets none.
    void Parse(int argc, char** argv, char const* description);

    double GetScale() const override { return _scale; }
    bool IsHdmi() const override { return _hdmi; }
    bool IsFullScreen() const override { return _fullScreen; }
    bool IsFrameLess() const override { return _frameLess; }
    bool IsMouse() const override { return _mouse; }
    bool IsFrameRateVisible() const override { return _frameRate; }
    std::string GetFile() const override { return _file; }

    // The options on one line, without a line end.
    std::ostream& Log(std::ostream& stream) const;

private:
    std::string _file;
    double _scale = 1.0;
    bool _hdmi = false;
    bool _fullScreen = true;
    bool _frameLess = false;
    bool _mouse = false;
    bool _frameRate = false;
};

} // namespace Oru::Viewer::Infrastructure
