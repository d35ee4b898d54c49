// The ordered list of package sources: the first source that delivers a file wins.
#pragma once

#include "Oru/Brelo/Infra/DownloadMethods/IDownloadMethods.h"

#include <memory>
#include <vector>

namespace Oru::Wy::Core {
class ILogger;
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IDownloadMethodFactory;

class DownloadMethods : public IDownloadMethods
{
    Q_OBJECT

public:
    // The factory must outlive the list.
    DownloadMethods(Oru::Wy::Core::ILoggerFactory& loggerFactory, IDownloadMethodFactory& factory);

    // Asks the sources in order, never in parallel; false for an empty list.
    bool Download(const QString& fileName) override;
    // Appends, keeping earlier entries; an unsupported or unimplemented scheme is
    // skipped with a Debug line, any other failure ends the call and passes on.
    void Deserialize(const Oru::Wy::Core::ISerializedList& uris) override;

private:
    std::shared_ptr<Oru::Wy::Core::ILogger> _logger;
    IDownloadMethodFactory& _factory;
    std::vector<std::shared_ptr<IDownloadMethod>> _methods;
};

} // namespace Oru::Brelo
