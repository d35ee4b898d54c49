// The exception of the test driver's command checks and simulated input.
#pragma once

#include "Oru/DevireController/DevireControllerException.h"

namespace Oru::DevireController {

class TestDriverException : public DevireControllerException
{
public:
    using DevireControllerException::DevireControllerException;
};

} // namespace Oru::DevireController
