// The interface of the factory that makes one log extraction command per extraction.
#pragma once

#include "Oru/Quellan/Domain/RequestResult.h"

#include <functional>
#include <memory>

namespace Oru::Wy::Core {
class IAsyncCommand;
}

namespace Oru::Quellan::Infrastructure {

using ExtractLogsCallback = std::function<void(const Oru::Quellan::Domain::RequestResult&)>;

class IExtractLogsCommandFactory
{
public:
    virtual ~IExtractLogsCommandFactory() = default;

    // A new command that reports its one result per Execute to `callback`.
    virtual std::shared_ptr<Oru::Wy::Core::IAsyncCommand> Create(ExtractLogsCallback callback) = 0;
};

} // namespace Oru::Quellan::Infrastructure
