// The viewer's command-line options as the program reads them.
#pragma once

#include <string>

namespace Oru::Viewer::Domain {

class IApplicationOptions
{
public:
    virtual ~IApplicationOptions() = default;

    virtual double GetScale() const = 0;
    virtual bool IsHdmi() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsFrameLess() const = 0;
    virtual bool IsMouse() const = 0;
    virtual bool IsFrameRateVisible() const = 0;
    virtual std::string GetFile() const = 0;
};

} // namespace Oru::Viewer::Domain
