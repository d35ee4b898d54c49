// A controller over the fake bus whose modules arrive on the test's thread, for the lookups over modules of every type.
#pragma once

#include "Oru/DevireController/Controller/Controller.h"
#include "Oru/DevireController/Fakes/FakeBus.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/ModulePosition.h"
#include "Oru/DevireController/ModuleType.h"
#include "Oru/Wy/Core/Version.h"

#include <memory>
#include <stdexcept>

namespace Oru::Testing {

// The modules get the protocol's feature set of their type; none is started.
class FakePanel
{
public:
    using ModuleType = Oru::DevireController::ModuleType;
    using ModulePosition = Oru::DevireController::ModulePosition;

    FakePanel() { controller.Initialize(bus); }

    // The arrived module, listed last.
    std::shared_ptr<Oru::DevireController::Module> Add(ModuleType type,
                                                       ModulePosition position = ModulePosition::Top |
                                                                                 ModulePosition::Left)
    {
        if (bus.Arrival(type, position) == nullptr)
            throw std::runtime_error("the controller refused the module");
        return controller.at(controller.GetModuleCount() - 1);
    }

    Oru::DevireController::Fakes::FakeBus bus;
    Oru::DevireController::Controller controller{nullptr, false, nullptr, Oru::Wy::Core::Version::Zero(),
                                                 Oru::Wy::Core::Version::Zero()};
};

} // namespace Oru::Testing
