// The view of the shell's options: reads through to them, and signals each change it makes.
#pragma once

#include "Sources/ViewModels/IApplicationOptionsViewModel.h"

namespace Oru::Maintenance::Presentation {

// Main thread only.
class ApplicationOptionsViewModel : public IApplicationOptionsViewModel
{
    Q_OBJECT

public:
    // `options` is not owned and must outlive the view model.
    ApplicationOptionsViewModel(Oru::Maintenance::Domain::IApplicationOptions& options, QObject* parent);

    // The uncreatable QML type "ApplicationOptionsViewModel".
    static void RegisterType();

    std::string GetControllerOptions() const override { return _options.GetControllerOptions(); }
    double GetScale() const override { return _options.GetScale(); }
    // Each setter stores and signals only a value that differs (exactly, the scale too).
    void SetScale(double scale) override;
    bool IsHdmi() const override { return _options.IsHdmi(); }
    bool IsFullScreen() const override { return _options.IsFullScreen(); }
    bool IsFrameLess() const override { return _options.IsFrameLess(); }
    bool IsMouse() const override { return _options.IsMouse(); }
    bool IsTraceTessolan() const override { return _options.IsTraceTessolan(); }
    void SetTraceTessolan(bool on) override;
    bool IsTestDriver() const override { return _options.IsTestDriver(); }
    void SetTestDriver(bool on) override;
    bool IsWebServer() const override { return _options.IsWebServer(); }
    void SetWebServer(bool on) override;
    bool IsFrameRateVisible() const override { return _options.IsFrameRateVisible(); }
    void SetFrameRateVisible(bool on) override;
    bool IsVncServerRunning() const override { return _options.IsVncServerRunning(); }
    bool IsSshRunning() const override { return _options.IsSshRunning(); }
    bool IsTelnetRunning() const override { return _options.IsTelnetRunning(); }

private:
    Oru::Maintenance::Domain::IApplicationOptions& _options;
};

} // namespace Oru::Maintenance::Presentation
