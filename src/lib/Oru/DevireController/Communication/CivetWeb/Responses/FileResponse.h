// A 200 answer whose body is a byte range of an open file, sent in bounded chunks.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/IServerResponse.h"
#include "Oru/DevireController/Web/FileDescriptor.h"

#include <cstdint>
#include <string>

namespace Oru::DevireController::Communication {

// The body is `length` bytes of the file from `begin`, then `suffix`; the
// file is read chunk by chunk while it is sent, so memory stays bounded
// whatever the length. Content-Length counts in 64 bits. A file that ends
// early ends the body early (the connection closes after every answer).
// Made and sent on the worker thread that serves the request.
class FileResponse : public IServerResponse
{
public:
    static constexpr std::size_t ChunkSize = 64 * 1024;

    FileResponse(IConnection& connection, FileDescriptor file, int64_t begin, int64_t length,
                 std::string contentType, std::string suffix);

    // The body bytes written, at most INT_MAX.
    int Send() override;

private:
    IConnection* _connection;
    FileDescriptor _file;
    int64_t _begin;
    int64_t _length;
    std::string _contentType;
    std::string _suffix;
};

} // namespace Oru::DevireController::Communication
