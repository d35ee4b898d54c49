// A button found by the module lookup: its module and an icon slot or key index.
#pragma once

#include <cstdint>
#include <memory>

namespace Oru::DevireController {

class Module;

// The lookups by icon and by name give an icon slot (key index × 2 for the
// top icon, + 1 for the bottom icon), the key lookup a key index. An empty
// module is the only mark of a failed lookup.
struct Button
{
    std::shared_ptr<Module> module;
    uint16_t slot = 0;
};

} // namespace Oru::DevireController
