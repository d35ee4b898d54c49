// The keys feature that the robot sample gives its simulated modules: a plain keys feature whose states only the state file sets.
#pragma once

#include "Oru/DevireController/Features/KeysFeature.h"

namespace Oru::DevireController::Fakes {

class FakeKeysFeature : public Features::KeysFeature
{
    Q_OBJECT

public:
    using KeysFeature::KeysFeature;
};

} // namespace Oru::DevireController::Fakes
