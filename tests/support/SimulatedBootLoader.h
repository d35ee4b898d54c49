// A module's USB boot loader for tests: it unframes requests, keeps a program image and answers in frames.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Oru::Testing {

// Frames are SOH, the body (command, data, CRC-16 of polynomial 0x1021 from 0,
// low byte first) with DLE before each SOH, EOT or DLE byte, and EOT. Requests
// may arrive in pieces over several writes; a frame whose CRC does not match
// is dropped unanswered, as the boot loader does.
// - 01 READ_BOOT_INFO: 01 major minor
// - 02 ERASE_FLASH: the image reads 0xFF again; 02
// - 03 PROGRAM_FLASH: the Intel-hex records of the body go into the image; 03
// - 04 READ_CRC start length (4 bytes each, little-endian): 04 crc_lo crc_hi
//   over the image (0xFF outside it)
// - 05 JMP_TO_APP: no answer; the module leaves for its application
// The image holds 5 MiB from 0x9D000000; record addresses are taken with
// their top bit set, data outside the image is dropped. Faults apply to the
// next requests in turn: silence (not carried out), a wrong frame CRC, an
// answer naming another command (both carried out). Any thread may use it.
class SimulatedBootLoader
{
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr uint8_t SOH = 0x01;
    static constexpr uint8_t EOT = 0x04;
    static constexpr uint8_t DLE = 0x10;
    static constexpr uint32_t ImageBase = 0x9D000000;
    static constexpr uint32_t ImageSize = 0x500000;

    struct Answer
    {
        // Whole frames, each in its own 64-byte report.
        std::vector<Bytes> reports;
        // A JMP_TO_APP was received.
        bool jump = false;
    };

    // Bit by bit, independent of the tool's tables.
    static uint16_t Crc(const uint8_t* data, std::size_t size)
    {
        uint16_t crc = 0;
        for (std::size_t i = 0; i < size; ++i)
            crc = Crc16Step(crc, data[i]);
        return crc;
    }

    static Bytes Frame(const Bytes& body)
    {
        Bytes withCrc = body;
        const uint16_t crc = Crc(body.data(), body.size());
        withCrc.push_back(static_cast<uint8_t>(crc & 0xFF));
        withCrc.push_back(static_cast<uint8_t>(crc >> 8));
        Bytes frame{SOH};
        for (const uint8_t byte : withCrc) {
            if (byte == SOH || byte == EOT || byte == DLE)
                frame.push_back(DLE);
            frame.push_back(byte);
        }
        frame.push_back(EOT);
        return frame;
    }

    Answer Receive(const uint8_t* data, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Answer answer;
        for (std::size_t i = 0; i < size; ++i) {
            const uint8_t byte = data[i];
            if (_escape) {
                _escape = false;
                if (_inFrame)
                    _body.push_back(byte);
            } else if (byte == DLE) {
                _escape = true;
            } else if (byte == SOH) {
                _inFrame = true;
                _body.clear();
            } else if (byte == EOT) {
                if (_inFrame)
                    Complete(answer);
                _inFrame = false;
                _body.clear();
            } else if (_inFrame) {
                _body.push_back(byte);
            }
        }
        return answer;
    }

    void SetVersion(uint8_t major, uint8_t minor)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _major = major;
        _minor = minor;
    }
    void SetSilent(int count) { Set(_silent, count); }
    void SetBadCrc(int count) { Set(_badCrc, count); }
    void SetStray(int count) { Set(_stray, count); }

    // The bodies of the frames received with a good CRC, CRC bytes removed.
    std::vector<Bytes> Requests() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }
    void ClearRequests()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.clear();
    }
    // Frames dropped for their CRC.
    int BadFrames() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _badFrames;
    }

    // The image from its base up to the highest byte programmed or loaded.
    Bytes Image() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_image.empty())
            return {};
        return Bytes(_image.begin(), _image.begin() + static_cast<std::ptrdiff_t>(_end));
    }
    void LoadImage(const Bytes& bytes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        MakeImage();
        const std::size_t n = std::min<std::size_t>(bytes.size(), ImageSize);
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), _image.begin());
        _end = std::max(_end, n);
    }
    uint8_t At(uint32_t address) const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_image.empty() || address < ImageBase || address - ImageBase >= ImageSize)
            return 0xFF;
        return _image[address - ImageBase];
    }

private:
    void Set(int& fault, int count)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        fault = count;
    }

    void MakeImage()
    {
        if (_image.empty())
            _image.assign(ImageSize, 0xFF);
    }

    static uint32_t Little(const Bytes& body, std::size_t at)
    {
        return uint32_t(body[at]) | uint32_t(body[at + 1]) << 8 | uint32_t(body[at + 2]) << 16 |
               uint32_t(body[at + 3]) << 24;
    }

    // Called with _mutex held, at an unescaped EOT.
    void Complete(Answer& answer)
    {
        if (_body.size() < 3)
            return;
        const std::size_t n = _body.size() - 2;
        if (Crc(_body.data(), n) != (_body[n] | _body[n + 1] << 8)) {
            ++_badFrames;
            return;
        }
        Bytes request(_body.begin(), _body.begin() + static_cast<std::ptrdiff_t>(n));
        _requests.push_back(request);
        if (_silent > 0) {
            --_silent;
            return;
        }
        const uint8_t command = request[0];
        Bytes reply{command};
        switch (command) {
        case 1:
            reply.push_back(_major);
            reply.push_back(_minor);
            break;
        case 2:
            MakeImage();
            std::fill(_image.begin(), _image.end(), 0xFF);
            break;
        case 3:
            Program(request);
            break;
        case 4: {
            if (request.size() < 9)
                return;
            const uint32_t start = Little(request, 1);
            const uint32_t length = Little(request, 5);
            uint16_t crc = 0;
            for (uint32_t i = 0; i < length; ++i) {
                const uint32_t address = start + i;
                const uint8_t byte = !_image.empty() && address >= ImageBase && address - ImageBase < ImageSize
                                         ? _image[address - ImageBase]
                                         : 0xFF;
                crc = Crc16Step(crc, byte);
            }
            reply.push_back(static_cast<uint8_t>(crc & 0xFF));
            reply.push_back(static_cast<uint8_t>(crc >> 8));
            break;
        }
        case 5:
            answer.jump = true;
            return;
        default:
            return;
        }
        if (_stray > 0) {
            --_stray;
            reply = Bytes{static_cast<uint8_t>(command == 2 ? 1 : 2)};
        }
        Bytes frame = Frame(reply);
        if (_badCrc > 0) {
            --_badCrc;
            frame[frame.size() - 2] ^= 0x5A;
            // Keeps the damaged byte from reading as a control byte.
            if (frame[frame.size() - 2] == SOH || frame[frame.size() - 2] == EOT || frame[frame.size() - 2] == DLE)
                frame[frame.size() - 2] ^= 0x80;
        }
        frame.resize(std::max<std::size_t>(frame.size(), 64), 0);
        answer.reports.push_back(std::move(frame));
    }

    static uint16_t Crc16Step(uint16_t crc, uint8_t byte)
    {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        return crc;
    }

    // Records one after the other: length, address (2 bytes), type, data, checksum.
    void Program(const Bytes& request)
    {
        MakeImage();
        std::size_t at = 1;
        while (at + 5 <= request.size()) {
            const uint8_t n = request[at];
            if (at + 5 + n > request.size())
                break;
            const uint8_t type = request[at + 3];
            const uint8_t* data = request.data() + at + 4;
            if (type == 4 && n >= 2) {
                _linear = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16;
                _segment = 0;
            } else if (type == 2 && n >= 2) {
                _segment = (uint32_t(data[0]) << 8 | data[1]) * 16u;
                _linear = 0;
            } else if (type == 0) {
                const uint32_t address =
                    (_linear + _segment + (uint32_t(request[at + 1]) << 8 | request[at + 2])) | 0x80000000u;
                for (unsigned i = 0; i < n; ++i) {
                    const uint32_t byteAddress = address + i;
                    if (byteAddress >= ImageBase && byteAddress - ImageBase < ImageSize) {
                        _image[byteAddress - ImageBase] = data[i];
                        _end = std::max<std::size_t>(_end, byteAddress - ImageBase + 1);
                    }
                }
            } else {
                _linear = 0;
                _segment = 0;
            }
            at += 5u + n;
        }
    }

    // Guards everything below.
    mutable std::mutex _mutex;
    Bytes _body;
    bool _inFrame = false;
    bool _escape = false;
    std::vector<Bytes> _requests;
    int _badFrames = 0;
    int _silent = 0;
    int _badCrc = 0;
    int _stray = 0;
    uint8_t _major = 1;
    uint8_t _minor = 0;
    Bytes _image;
    std::size_t _end = 0;
    uint32_t _linear = 0;
    uint32_t _segment = 0;
};

} // namespace Oru::Testing
