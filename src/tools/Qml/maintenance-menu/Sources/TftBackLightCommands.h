// The TFT backlight tools' commands: one brightness step per run, and a ramp through all steps.
#pragma once

#include "Sources/TftBacklight.h"

#include "Oru/Wy/Core/Threading/ICommand.h"

#include <chrono>
#include <string>

// Steps 9, 10, ..., 15, 0, 1, ... from 8. Main thread only.
class TftBackLight : public Oru::Wy::Core::ICommand
{
public:
    explicit TftBackLight(const std::string& folder = Oru::DevireController::Tessolan::TftBacklight::_base,
                          Oru::Wy::Core::ILogger* logger = nullptr);
    // Brings a backlight that this command left at step 0 back to 8.
    ~TftBackLight() override;

    TftBackLight(const TftBackLight&) = delete;
    TftBackLight& operator=(const TftBackLight&) = delete;

    // The next step; it counts even when the write fails.
    void Execute() override;

    int GetStep() const { return _step; }

private:
    Oru::DevireController::Tessolan::TftBacklight _backlight;
    const int _lastStep = 15;
    int _step = 8;
};

// Steps 0 to 15, each held for the pause, then 8. Main thread only; blocks it for the ramp.
class TftBackLightRampUp : public Oru::Wy::Core::ICommand
{
public:
    static constexpr std::chrono::milliseconds DefaultPause{333};

    explicit TftBackLightRampUp(const std::string& folder = Oru::DevireController::Tessolan::TftBacklight::_base,
                                Oru::Wy::Core::ILogger* logger = nullptr,
                                std::chrono::milliseconds pause = DefaultPause);

    void Execute() override;

private:
    Oru::DevireController::Tessolan::TftBacklight _backlight;
    const std::chrono::milliseconds _pause;
    int _step = 0;
    const int _finalStep = 8;
};
