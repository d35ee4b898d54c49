// A minimal HTTP/1.1 client over a loopback socket that returns the server's bytes unchanged.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include <stdexcept>
#include <string>
#include <vector>

namespace Oru::Testing {

// A connected socket to 127.0.0.1 with a receive time-out, closed on destruction.
class LoopbackSocket
{
public:
    explicit LoopbackSocket(int port, int timeoutSeconds = 10)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_fd < 0)
            throw std::runtime_error("socket failed");
        timeval timeout{timeoutSeconds, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(_fd);
            throw std::runtime_error("connect to 127.0.0.1:" + std::to_string(port) + " failed");
        }
    }
    ~LoopbackSocket()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    void SendAll(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            sent += static_cast<size_t>(n);
        }
    }
    // Appends up to `size` bytes; 0 at the end of the stream or on time-out.
    size_t Receive(std::string& into, size_t size = 65536)
    {
        std::vector<char> buffer(size);
        const ssize_t n = ::recv(_fd, buffer.data(), buffer.size(), 0);
        if (n < 0)
            _timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
        if (n <= 0)
            return 0;
        into.append(buffer.data(), static_cast<size_t>(n));
        return static_cast<size_t>(n);
    }
    // Exactly `size` bytes, or false when the stream ends or times out first.
    bool ReceiveExactly(std::string& into, size_t size)
    {
        while (size > 0) {
            std::string part;
            const size_t n = Receive(part, size);
            if (n == 0)
                return false;
            into += part;
            size -= n;
        }
        return true;
    }
    std::string ReceiveAll()
    {
        std::string all;
        while (Receive(all) > 0) {
        }
        return all;
    }
    void ShutdownWrite() { ::shutdown(_fd, SHUT_WR); }
    // The last receive ended by the time-out rather than by the server's close.
    bool TimedOut() const { return _timedOut; }

private:
    int _fd = -1;
    bool _timedOut = false;
};

// The raw request, then everything the server writes until it closes the connection.
inline std::string HttpExchange(int port, const std::string& request)
{
    LoopbackSocket socket(port);
    socket.SendAll(request);
    return socket.ReceiveAll();
}

// A request that asks the server to close the connection after its answer.
inline std::string HttpRequest(int port, const std::string& method, const std::string& uri,
                               const std::string& body = {}, bool announceLength = true)
{
    std::string request = method + " " + uri + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (announceLength && (!body.empty() || method == "POST" || method == "PATCH"))
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    return HttpExchange(port, request);
}

// The parts of an answer: the status line and header lines without their line ends, and the body.
struct HttpAnswer
{
    std::string statusLine;
    std::vector<std::string> headers;
    std::string body;
};

inline HttpAnswer ParseAnswer(const std::string& raw)
{
    HttpAnswer answer;
    const size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) {
        answer.statusLine = raw;
        return answer;
    }
    size_t start = 0;
    bool first = true;
    while (start < end) {
        size_t lineEnd = raw.find("\r\n", start);
        if (lineEnd == std::string::npos || lineEnd > end)
            lineEnd = end;
        const std::string line = raw.substr(start, lineEnd - start);
        if (first)
            answer.statusLine = line;
        else
            answer.headers.push_back(line);
        first = false;
        start = lineEnd + 2;
    }
    answer.body = raw.substr(end + 4);
    return answer;
}

} // namespace Oru::Testing
