// The module lookup over a controller's module list, and the slot a name designates on one module.
#pragma once

#include "Oru/DevireController/TestDriver/Operations/IModules.h"

#include <string_view>

namespace Oru::DevireController {

class IController;

// Owns nothing: the controller must outlive the lookup.
class Modules : public IModules
{
public:
    explicit Modules(IController& controller) : _controller(controller) {}

    int GetCount() const override;
    const_iterator begin() const override;
    const_iterator end() const override;
    void ConstEnumerate(const ModuleFunction& function) const override;
    void ConstEnumerateSorted(const ModuleFunction& function) const override;
    std::shared_ptr<Module> FindModule(ModuleType type) override;
    std::shared_ptr<Module> FindModule(ModuleType type, ModulePosition position) override;
    std::shared_ptr<Module> FindModule(std::string_view name) override;
    std::shared_ptr<Module> GetModule(std::string_view name) override;
    Button FindKey(std::string_view name) const override;
    Button FindButton(int icon) const override;
    Button FindButton(std::string_view name) const override;
    Button GetButton(std::string_view name) const override;

private:
    IController& _controller;
};

} // namespace Oru::DevireController

// The icon slot that `name` designates on `module`: a pack icon shown on its
// icon buttons, else a key name (its index doubled, negative when no key has
// the name); -1 on a module with neither icon buttons nor keys.
// Threads: any.
int FindButton(const Oru::DevireController::Module& module, std::string_view name);
