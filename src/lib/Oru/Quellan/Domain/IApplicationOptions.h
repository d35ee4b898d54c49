// The launcher's window and controller options, and their one-line description.
#pragma once

#include <ostream>
#include <string>

namespace Oru::Quellan::Domain {

class IApplicationOptions
{
public:
    virtual ~IApplicationOptions() = default;

    virtual double GetScale() const = 0;
    virtual bool IsHdmi() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsFrameLess() const = 0;
    virtual bool IsMouse() const = 0;
    virtual bool IsTrace() const = 0;
    virtual bool IsTestDriver() const = 0;
    virtual bool IsWebServer() const = 0;
    virtual bool IsFrameRateVisible() const = 0;
    // The option text handed to the panel application.
    virtual std::string GetControllerOptions() const = 0;

    virtual void SetScale(double scale) = 0;
    virtual void SetHdmi(bool on) = 0;
    virtual void SetFullScreen(bool on) = 0;
    virtual void SetFrameLess(bool on) = 0;
    virtual void SetMouse(bool on) = 0;
    virtual void SetTestDriver(bool on) = 0;
    virtual void SetWebServer(bool on) = 0;
    virtual void SetFrameRateVisible(bool on) = 0;
};

// One line without a line break, for example
// "ARM build hmdi:0 fullscreen:1 scale: 1 mouse:0 testDriver:0 frameRate:0".
std::ostream& operator<<(std::ostream& stream, const IApplicationOptions& options);

} // namespace Oru::Quellan::Domain
