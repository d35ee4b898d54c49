// The exception of the controller framework's device, protocol and request code.
#pragma once

#include "Oru/Wy/Core/BaseException.h"

namespace Oru::DevireController {

class DevireControllerException : public Oru::Wy::Core::BaseException
{
public:
    using BaseException::BaseException;
};

} // namespace Oru::DevireController
