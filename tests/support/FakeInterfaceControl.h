// An interface flag control stand-in: scripted flags and failures, a record of every call.
#pragma once

#include "Oru/Wy/Core/Network/IInterfaceControl.h"

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace Oru::Testing {

class FakeInterfaceControl : public Oru::Wy::Core::IInterfaceControl
{
public:
    static constexpr int Socket = 42;

    // The flags that GetFlags reports per interface; an unknown name fails with ENODEV.
    std::map<std::string, int> flags;
    // errno values to fail with; 0 succeeds.
    int openError = 0;
    int getError = 0;
    int setError = 0;

    // Every call in order: "open", "close 42", "get eth0", "set eth0 0x1043".
    std::vector<std::string> calls;
    int openSockets = 0;

    int OpenSocket(int& socket) override
    {
        calls.push_back("open");
        if (openError != 0) {
            socket = -1;
            return openError;
        }
        socket = Socket;
        ++openSockets;
        return 0;
    }

    void CloseSocket(int socket) override
    {
        calls.push_back("close " + std::to_string(socket));
        --openSockets;
    }

    int GetFlags(int socket, const char* name, int& value) override
    {
        calls.push_back("get " + std::string(name) + (socket == Socket ? "" : " on a wrong socket"));
        if (getError != 0)
            return getError;
        const auto found = flags.find(name);
        if (found == flags.end())
            return ENODEV;
        value = found->second;
        return 0;
    }

    int SetFlags(int socket, const char* name, int value) override
    {
        calls.push_back("set " + std::string(name) + " " + Hex(value) + (socket == Socket ? "" : " on a wrong socket"));
        if (setError != 0)
            return setError;
        flags[name] = value;
        return 0;
    }

private:
    static std::string Hex(int value)
    {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        for (unsigned int v = static_cast<unsigned int>(value); v != 0; v >>= 4)
            text.insert(text.begin(), digits[v & 0xF]);
        return "0x" + (text.empty() ? std::string("0") : text);
    }
};

} // namespace Oru::Testing
