// Interface flag ioctls on an AF_INET datagram socket.
#include "Oru/Wy/Core/Network/IInterfaceControl.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Oru::Wy::Core {

namespace {

// A zeroed request that carries name; the copy is bounded so that the last byte of the
// name field always stays zero.
ifreq RequestFor(const char* name)
{
    ifreq request;
    std::memset(&request, 0, sizeof request);
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    return request;
}

class SystemInterfaceControl : public IInterfaceControl
{
public:
    int OpenSocket(int& socket) override
    {
        socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        return socket < 0 ? errno : 0;
    }

    void CloseSocket(int socket) override { ::close(socket); }

    int GetFlags(int socket, const char* name, int& flags) override
    {
        ifreq request = RequestFor(name);
        if (::ioctl(socket, SIOCGIFFLAGS, &request) < 0)
            return errno;
        flags = static_cast<unsigned short>(request.ifr_flags);
        return 0;
    }

    int SetFlags(int socket, const char* name, int flags) override
    {
        ifreq request = RequestFor(name);
        request.ifr_flags = static_cast<short>(flags);
        return ::ioctl(socket, SIOCSIFFLAGS, &request) < 0 ? errno : 0;
    }
};

} // namespace

std::unique_ptr<IInterfaceControl> IInterfaceControl::Create()
{
    return std::make_unique<SystemInterfaceControl>();
}

} // namespace Oru::Wy::Core
