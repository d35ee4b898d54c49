// The interface of the ordered list of package sources, itself a download method.
#pragma once

#include "Oru/Brelo/Infra/Packages/IDownloadMethod.h"

namespace Oru::Wy::Core {
class ISerializedList;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IDownloadMethods : public IDownloadMethod
{
    Q_OBJECT

public:
    using IDownloadMethod::IDownloadMethod;

    // Appends one method per usable entry of the list of source URIs.
    virtual void Deserialize(const Oru::Wy::Core::ISerializedList& uris) = 0;
};

} // namespace Oru::Brelo
