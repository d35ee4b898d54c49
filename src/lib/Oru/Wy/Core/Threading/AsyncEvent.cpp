// The completion signal's metatype registration.
#include "Oru/Wy/Core/Threading/AsyncEvent.h"

namespace Oru::Wy::Core {

AsyncEvent::AsyncEvent() : QObject(nullptr)
{
    // A queued call of a receiver looks the argument type up by name, so it must
    // be registered before the first operation ends on a foreign thread.
    static const int senderType = qRegisterMetaType<const Oru::Wy::Core::IAsync*>();
    static_cast<void>(senderType);
}

} // namespace Oru::Wy::Core
