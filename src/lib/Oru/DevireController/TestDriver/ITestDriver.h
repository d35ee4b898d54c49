// The test driver's interface: what the controller switches on and off in test-driver mode.
#pragma once

namespace Oru::DevireController {

class Module;

class ITestDriver
{
public:
    virtual ~ITestDriver() = default;

    // Registers the event socket and the input routes.
    virtual void Initialize() = 0;
    // Takes off the server what Initialize registered; nothing when there is nothing.
    virtual void Finalize() = 0;
    // Pushes the module's buttons document on the event socket.
    virtual void ButtonsUpdated(const Module& module) = 0;
};

} // namespace Oru::DevireController
