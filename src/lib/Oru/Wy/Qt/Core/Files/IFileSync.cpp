// The operating system's fsync behind the file-sync seam.
#include "Oru/Wy/Qt/Core/Files/IFileSync.h"

#include <cerrno>
#include <unistd.h>

namespace Oru::Wy::Qt::Core {

namespace {

class SystemFileSync : public IFileSync
{
public:
    int Sync(int descriptor) const override { return ::fsync(descriptor) == 0 ? 0 : errno; }
};

} // namespace

const IFileSync& IFileSync::System()
{
    static const SystemFileSync sync;
    return sync;
}

} // namespace Oru::Wy::Qt::Core
