// The module discovery sample: logs every announced module with one line per feature, and ends after start unless it monitors arrivals and departures.
#pragma once

#include "Common/Application.h"

#include "Oru/DevireController/Features/FeaturesVisitor.h"
#include "Oru/Wy/Core/Logging/ILogger.h"

namespace Oru::DevireController::Sample {

// Logs one line per visited feature at Info; silent without a logger.
class Visitor : public Features::ConstFeaturesVisitor
{
public:
    explicit Visitor(Oru::Wy::Core::ILogger* logger) : _logger(logger) {}

    void Visit(const Features::ButtonsFeature& feature) const override;
    void Visit(const Features::IconButtonsFeature& feature) const override;
    void Visit(const Features::ILedsFeature& feature) const override;
    void Visit(const Features::OledFeature& feature) const override;
    void Visit(const Features::KeysFeature& feature) const override;
    void Visit(const Features::DialFeature& feature) const override;
    void Visit(const Features::LeverFeature& feature) const override;
    void Visit(const Features::HysteresisFeature& feature) const override;
    void Visit(const Features::Flash& feature) const override;

private:
    Oru::Wy::Core::ILogger* _logger;
};

class DiscoverApplication : public Application
{
public:
    // Besides the framework's options: "monitoring", and "brief" or "summary",
    // each with at most one leading '-' or '/', in any case.
    DiscoverApplication(int argc, char** argv);

protected:
    // Stops the program unless it monitors.
    void Started() override;
    void Banner() override;
    // Reports the module and takes it; a key press on it stops the program.
    bool OnConnected(const std::shared_ptr<Module>& module) override;

    bool _monitoring = false;
    bool _brief = false;
};

} // namespace Oru::DevireController::Sample
