// Where a child process's complete output lines go.
#pragma once

namespace Oru::Wy::Qt::Core {

enum class ProcessForwardOutputMode : int
{
    // Both channels to standard output as "[<name>] <line>".
    Console = 0,
    // Standard output to the process log at Info, standard error at Warning.
    Log = 1,
    // Not read; the output stays in the handle's buffers.
    None = 2,
};

} // namespace Oru::Wy::Qt::Core
