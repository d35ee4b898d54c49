// The interface of the source that lists the panel's log files, one entry per folder.
#pragma once

#include "Oru/Quellan/Infrastructure/Logs/ApplicationFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Oru::Quellan::Infrastructure {

using ApplicationFilesList = std::vector<std::shared_ptr<ApplicationFiles>>;
using ApplicationFilesCallback = std::function<void(const ApplicationFilesList&)>;

class ILocalLogs
{
public:
    virtual ~ILocalLogs() = default;

    // Calls `callback` once with the list, before returning.
    virtual void Extract(const ApplicationFilesCallback& callback) = 0;
    // The common ending of every source name.
    virtual std::string ApplicationId() const = 0;
};

} // namespace Oru::Quellan::Infrastructure
