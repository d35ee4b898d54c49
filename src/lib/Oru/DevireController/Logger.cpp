// Storage of the framework's process-wide logger.
#include "Oru/DevireController/Logger.h"

namespace Oru::DevireController {

std::atomic<Oru::Wy::Core::ILogger*> Logger::_instance{nullptr};

} // namespace Oru::DevireController
