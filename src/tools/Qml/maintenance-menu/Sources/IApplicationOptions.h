// The maintenance menu's options: how its window is shown and what the next program gets.
#pragma once

#include <ostream>
#include <string>

namespace Oru::Maintenance::Domain {

// Main thread only.
class IApplicationOptions
{
public:
    virtual ~IApplicationOptions() = default;

    virtual double GetScale() const = 0;
    virtual void SetScale(double scale) = 0;
    virtual bool IsHdmi() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsFrameLess() const = 0;
    virtual bool IsMouse() const = 0;
    virtual bool IsTraceTessolan() const = 0;
    virtual bool IsTestDriver() const = 0;
    virtual bool IsWebServer() const = 0;
    virtual bool IsFrameRateVisible() const = 0;
    // Each check asks the system anew whether the service's process runs.
    virtual bool IsVncServerRunning() const = 0;
    virtual bool IsSshRunning() const = 0;
    virtual bool IsTelnetRunning() const = 0;
    // The text of the controller option file: "--trace true", " --testDriver true" and
    // " --webServer true", each only when its option is on.
    virtual std::string GetControllerOptions() const = 0;
    virtual void SetTraceTessolan(bool on) = 0;
    virtual void SetTestDriver(bool on) = 0;
    virtual void SetWebServer(bool on) = 0;
    virtual void SetFrameRateVisible(bool on) = 0;
};

// The options on one line for the log, without line end; runs the three service checks
// and leaves the stream writing booleans as words.
std::ostream& operator<<(std::ostream& stream, const IApplicationOptions& options);

} // namespace Oru::Maintenance::Domain
