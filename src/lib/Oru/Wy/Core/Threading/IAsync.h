// The interface of an operation that ends later and says so through its event.
#pragma once

#include "Oru/Wy/Core/Threading/AsyncEvent.h"
#include "Oru/Wy/Core/Threading/IObject.h"

namespace Oru::Wy::Core {

// An implementation emits `Event.Emitted(this, true)` once it has ended,
// whatever the outcome; receivers compare the sender with the operation they know.
class IAsync : public virtual IObject
{
public:
    AsyncEvent Event;
};

} // namespace Oru::Wy::Core
