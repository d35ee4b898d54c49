// The logger and logger-factory interfaces that libraries and programs pass around.
#pragma once

#include "Oru/Wy/Core/Logging/LoggingInterfaces.h"

#include <memory>
#include <string>

namespace Oru::Wy::Core {

class ILogger : public oru::logging::ILogger
{
};

class ILoggerFactory
{
public:
    virtual ~ILoggerFactory() = default;
    virtual std::shared_ptr<ILogger> Create(const std::string& name) = 0;
};

} // namespace Oru::Wy::Core
