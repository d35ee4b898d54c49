// A minimal web-socket client over a loopback socket: handshake, masked client frames, server frames.
#pragma once

#include "LoopbackHttpClient.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Oru::Testing {

// Opens a web-socket connection by an HTTP upgrade, then exchanges single frames with the server.
// What arrives collects in one buffer, from which the handshake and then each frame are cut off
// the front, so bytes that come early wait for the next read. Connect has to come before the other
// calls that use the socket.
class LoopbackWebSocketClient
{
public:
    struct Frame
    {
        int opcode;
        std::string payload;
    };

    // Connects and upgrades; the handshake answer stays in HandshakeAnswer().
    // False when the server did not switch protocols.
    bool Connect(int port, const std::string& uri)
    {
        _socket = std::make_unique<LoopbackSocket>(port);
        _socket->SendAll("GET " + uri +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // One receive may bring the end of the headers together with the first frames, so only the
        // part up to the blank line is removed below.
        while (_buffer.find("\r\n\r\n") == std::string::npos) {
            if (_socket->Receive(_buffer) == 0)
                return false;
        }
        const size_t end = _buffer.find("\r\n\r\n") + 4;
        _handshake = _buffer.substr(0, end);
        _buffer.erase(0, end);
        return _handshake.rfind("HTTP/1.1 101", 0) == 0;
    }

    const std::string& HandshakeAnswer() const { return _handshake; }

    // The next frame, or nothing when the connection ends or the time-out passes.
    std::optional<Frame> Read()
    {
        if (!Fill(2))
            return std::nullopt;
        // The cast keeps a byte such as 0x81 from turning negative where char is signed.
        const auto byte = [this](size_t i) { return static_cast<uint8_t>(_buffer[i]); };
        // Drops the final-fragment and reserved bits: 0x81 gives opcode 1. Fragments are not
        // joined; each one is returned as its own frame.
        const int opcode = byte(0) & 0x0f;
        uint64_t length = byte(1) & 0x7f;
        size_t header = 2;
        if (length == 126) {
            if (!Fill(4))
                return std::nullopt;
            // The length is big-endian: the bytes 01 2C give 300.
            length = (uint64_t(byte(2)) << 8) | byte(3);
            header = 4;
        } else if (length == 127) {
            if (!Fill(10))
                return std::nullopt;
            length = 0;
            for (size_t i = 2; i < 10; ++i)
                length = (length << 8) | byte(i);
            header = 10;
        }
        // Nothing is removed before the whole frame is buffered, so after a time-out in mid-frame
        // a later Read starts again at the same header.
        if (!Fill(header + length))
            return std::nullopt;
        Frame frame{opcode, _buffer.substr(header, length)};
        _buffer.erase(0, header + length);
        return frame;
    }

    void SendText(const std::string& text) { SendFrame(0x1, text); }
    void SendClose() { SendFrame(0x8, std::string()); }
    void SendFrame(int opcode, const std::string& payload)
    {
        static const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
        std::string frame;
        // 0x80 marks the frame as final.
        frame.push_back(static_cast<char>(0x80 | opcode));
        if (payload.size() < 126) {
            frame.push_back(static_cast<char>(0x80 | payload.size()));
        } else {
            frame.push_back(static_cast<char>(0x80 | 126));
            // Lengths from 126 to 65535 go out high byte first.
            frame.push_back(static_cast<char>(payload.size() >> 8));
            frame.push_back(static_cast<char>(payload.size() & 0xff));
        }
        frame.append(reinterpret_cast<const char*>(mask), 4);
        // The protocol requires clients to mask; with this key a leading 'A' (0x41) is sent as
        // 0x53.
        for (size_t i = 0; i < payload.size(); ++i)
            frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
        _socket->SendAll(frame);
    }

    // True when the server closes the connection (after any frames still on the way).
    bool WaitClosed()
    {
        while (true) {
            const auto frame = Read();
            // Fill also sets _ended on a time-out, so the socket has to tell the two apart.
            if (!frame)
                return _ended && !_socket->TimedOut();
        }
    }

    // Closes the socket without sending a close frame.
    void Disconnect() { _socket.reset(); }

private:
    bool Fill(size_t size)
    {
        while (_buffer.size() < size) {
            if (_socket->Receive(_buffer) == 0) {
                _ended = true;
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<LoopbackSocket> _socket;
    std::string _buffer;
    std::string _handshake;
    bool _ended = false;
};

} // namespace Oru::Testing
