// The feature base and the registration of the feature signals' argument types.
#include "Oru/DevireController/Features/Feature.h"

#include "Oru/DevireController/Features/KeyEventArgs.h"

namespace Oru::DevireController::Features {

Feature::Feature()
{
    static const bool registered = RegisterSignalArgument<KeyEventArgs>("KeyEventArgs");
    (void)registered;
}

Feature::~Feature() = default;

void Feature::Stop() {}

void Feature::WriteModified(Communication::ICommunicationProtocol& /*protocol*/,
                            std::vector<std::future<void>>& /*futures*/)
{
}

} // namespace Oru::DevireController::Features
