// Writes a file range onto a civetweb connection in chunks.
#include "Oru/DevireController/Communication/CivetWeb/Responses/FileResponse.h"

#include <civetweb.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace Oru::DevireController::Communication {

namespace {

// Writes all of `data`; false when the connection fails or makes no progress.
bool WriteAll(IConnection* connection, const char* data, std::size_t size)
{
    // mg_write may take fewer bytes than it is offered, so each pass resumes at the first unsent
    // byte. A size of 0 skips the loop and succeeds.
    std::size_t written = 0;
    while (written < size) {
        const int result = mg_write(connection, data + written, size - written);
        if (result <= 0)
            return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

} // namespace

// Takes over the descriptor, so the file stays open until the response is destroyed. A negative
// length becomes 0, which leaves the suffix as the whole body.
FileResponse::FileResponse(IConnection& connection, FileDescriptor file, int64_t begin, int64_t length,
                           std::string contentType, std::string suffix)
    : _connection(&connection), _file(std::move(file)), _begin(begin), _length(std::max<int64_t>(length, 0)),
      _contentType(std::move(contentType)), _suffix(std::move(suffix))
{
}

int FileResponse::Send()
{
    // Added as unsigned 64-bit: 100 file bytes and a 3-byte suffix announce 103. The header leaves
    // before the file is read, so a later read error can't change it.
    const auto total = static_cast<unsigned long long>(_length) + _suffix.size();
    mg_printf(_connection, "HTTP/1.1 200 OK\r\n");
    mg_printf(_connection, "Content-Type: %s\r\n", _contentType.c_str());
    mg_printf(_connection, "Connection: close\r\n");
    mg_printf(_connection, "Content-Length: %llu\r\n\r\n", total);

    std::vector<char> buffer(ChunkSize);
    int64_t sent = 0;
    while (sent < _length) {
        // The last chunk takes what remains: 150000 bytes go out as 65536, 65536 and 18928.
        const auto chunk = static_cast<std::size_t>(std::min<int64_t>(_length - sent, ChunkSize));
        const int64_t read = ReadAt(_file.Get(), buffer.data(), chunk, _begin + sent);
        // The status line is already out, so a failure here can only end the body short; the
        // suffix is skipped with it.
        if (read <= 0 || !WriteAll(_connection, buffer.data(), static_cast<std::size_t>(read)))
            return static_cast<int>(std::min<int64_t>(sent, INT_MAX));
        sent += read;
    }
    if (WriteAll(_connection, _suffix.data(), _suffix.size()))
        sent += static_cast<int64_t>(_suffix.size());
    return static_cast<int>(std::min<int64_t>(sent, INT_MAX));
}

} // namespace Oru::DevireController::Communication
