// The seam over forcing a written file to its storage device.
#pragma once

namespace Oru::Wy::Qt::Core {

class IFileSync
{
public:
    virtual ~IFileSync() = default;

    // Forces the data of the open descriptor to the device: 0 on success, else the errno value.
    virtual int Sync(int descriptor) const = 0;

    // The operating system's fsync.
    static const IFileSync& System();
};

} // namespace Oru::Wy::Qt::Core
