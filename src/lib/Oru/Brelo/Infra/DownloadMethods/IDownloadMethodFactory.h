// The interface of the factory that turns a source URI into a download method.
#pragma once

#include <QString>

#include <memory>

namespace Oru::Brelo {

class IDownloadMethod;

class IDownloadMethodFactory
{
public:
    virtual ~IDownloadMethodFactory() = default;

    // Throws ProtocolNotSupportedException for a scheme without a method.
    virtual std::shared_ptr<IDownloadMethod> Create(const QString& uri) = 0;
};

} // namespace Oru::Brelo
