// A launcher-options stand-in that holds plain values and counts the setters' calls.
#pragma once

#include "Oru/Quellan/Domain/IApplicationOptions.h"

#include <string>

namespace Oru::Testing {

// Keeps launcher options in public fields, so a test can preset a value directly or read back what
// the code under test stored. The setters write the same fields that the getters return and add
// one to a shared counter, while a direct write to a field leaves that counter alone. Trace and
// the controller options have no field behind them and answer constants.
class FakeApplicationOptions : public Oru::Quellan::Domain::IApplicationOptions
{
public:
    double GetScale() const override { return scale; }
    bool IsHdmi() const override { return hdmi; }
    bool IsFullScreen() const override { return fullScreen; }
    bool IsFrameLess() const override { return frameLess; }
    bool IsMouse() const override { return mouse; }
    bool IsTrace() const override { return false; }
    bool IsTestDriver() const override { return testDriver; }
    bool IsWebServer() const override { return webServer; }
    bool IsFrameRateVisible() const override { return frameRateVisible; }
    std::string GetControllerOptions() const override { return ""; }

    // Storing the value already held still counts: SetScale(1.0) on a fresh object leaves scale at
    // 1.0 and sets at 1.
    void SetScale(double value) override { scale = value; ++sets; }
    void SetHdmi(bool on) override { hdmi = on; ++sets; }
    void SetFullScreen(bool on) override { fullScreen = on; ++sets; }
    void SetFrameLess(bool on) override { frameLess = on; ++sets; }
    void SetMouse(bool on) override { mouse = on; ++sets; }
    void SetTestDriver(bool on) override { testDriver = on; ++sets; }
    void SetWebServer(bool on) override { webServer = on; ++sets; }
    void SetFrameRateVisible(bool on) override { frameRateVisible = on; ++sets; }

    double scale = 1.0;
    bool hdmi = false;
    bool fullScreen = false;
    bool frameLess = false;
    bool mouse = false;
    bool testDriver = false;
    bool webServer = false;
    bool frameRateVisible = false;
    // How many setters were called.
    int sets = 0;
};

} // namespace Oru::Testing
