// The socket ioctl calls that read and set a network interface's flags.
#pragma once

#include <memory>

namespace Oru::Wy::Core {

// Each call reports 0 on success or the errno value of the failure.
class IInterfaceControl
{
public:
    virtual ~IInterfaceControl() = default;

    // A datagram socket of family AF_INET for the requests below.
    virtual int OpenSocket(int& socket) = 0;
    virtual void CloseSocket(int socket) = 0;
    // SIOCGIFFLAGS and SIOCSIFFLAGS; name has at most 15 characters.
    virtual int GetFlags(int socket, const char* name, int& flags) = 0;
    virtual int SetFlags(int socket, const char* name, int flags) = 0;

    // The host's own ioctls.
    static std::unique_ptr<IInterfaceControl> Create();
};

} // namespace Oru::Wy::Core
