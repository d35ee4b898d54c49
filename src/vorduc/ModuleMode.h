// The bring-up mode requested for the modules.
#pragma once

namespace Oru::DevireController::Vorduc {

enum class ModuleMode : int
{
    // Identify and start the application.
    Normal = 0,
    // Identify only.
    Test = 1,
    // Bring every module into its boot loader.
    BootLoader = 2,
};

} // namespace Oru::DevireController::Vorduc
