// The interface of the source that lists the core files of the system's own programs.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ILocalLogs.h"

namespace Oru::Quellan::Infrastructure {

class ILocalDumps
{
public:
    virtual ~ILocalDumps() = default;

    // Calls `callback` once with the list (empty, or one entry), before returning.
    virtual void Extract(const ApplicationFilesCallback& callback) = 0;
};

} // namespace Oru::Quellan::Infrastructure
