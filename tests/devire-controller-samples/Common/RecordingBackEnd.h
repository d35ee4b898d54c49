// A logging back end for the sample programs in tests: every logger it makes is one recording logger.
#pragma once

#include "Oru/Wy/Core/Logging/LoggerManager.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Oru::Testing {

class RecordingBackEnd : public oru::logging::ILoggerFactory
{
public:
    oru::logging::ILogger* Create(const std::string&) override { return &logger; }
    oru::logging::INestedDiagnosticContext* CreateNDC() override { return nullptr; }
    RecordingLogger logger;
};

// Installed as the process's back end until the process state is reset after the test.
inline RecordingLogger& InstallLogger()
{
    auto factory = std::make_unique<RecordingBackEnd>();
    RecordingLogger& logger = factory->logger;
    EXPECT_TRUE(oru::logging::LoggingManager::SetFactory(std::move(factory)));
    return logger;
}

} // namespace Oru::Testing
