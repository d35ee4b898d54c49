// The factory of start-up sequence builders.
#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilderFactory.h"

#include "Oru/Wy/Qt/Core/Initialization/InitializableBuilder.h"

namespace Oru::Wy::Qt::Core {

// Passes the one logger factory it was given, by reference, to a new InitializableBuilder on each
// Create(), so builders share that factory but no steps.
InitializableBuilderFactory::InitializableBuilderFactory(Wy::Core::ILoggerFactory& loggerFactory)
    : _loggerFactory(loggerFactory)
{
}

std::shared_ptr<IInitializableBuilder> InitializableBuilderFactory::Create()
{
    return std::make_shared<InitializableBuilder>(_loggerFactory);
}

} // namespace Oru::Wy::Qt::Core
