// The interface of one package file: unpacked, read and installed.
#pragma once

#include <memory>

namespace Oru::Wy::Core {
class ISerializedObject;
} // namespace Oru::Wy::Core

namespace Oru::Brelo {

class IBreloFile
{
public:
    virtual ~IBreloFile() = default;

    // True when every step of the installation succeeded.
    virtual bool Install() = 0;
    // Unpacks the file once; throws on failure.
    virtual void Extract() = 0;
    // The unpacked package's metadata object, read once; throws on failure.
    virtual std::shared_ptr<Oru::Wy::Core::ISerializedObject> ReadMetadata() = 0;
};

} // namespace Oru::Brelo
